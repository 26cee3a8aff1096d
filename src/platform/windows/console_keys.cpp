#include "platform/windows/console_keys.hpp"

#include <array>
#include <optional>

#include "console/cp437.hpp"

namespace {

using namespace console_keys;

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlEnter = 10;  // as DOS gave Ctrl-Enter
constexpr std::uint8_t kShiftTab = 15;

// A key's DOS scan codes plain, with Shift, with Ctrl and with Alt.
struct ScanCodes {
  std::uint8_t Plain, Shift, Ctrl, Alt;
};

// The cursor and editing keys by virtual key, PgUp (0x21) to Del (0x2E); zeros where none.
constexpr std::array<ScanCodes, 14> kEditingKeys = {{
    {73, 73, 132, 153},  // PgUp
    {81, 81, 118, 161},  // PgDn
    {79, 79, 117, 159},  // End
    {71, 71, 119, 151},  // Home
    {75, 75, 115, 155},  // Left
    {72, 72, 141, 152},  // Up
    {77, 77, 116, 157},  // Right
    {80, 80, 145, 160},  // Down
    {0, 0, 0, 0},        // Select
    {0, 0, 0, 0},        // Print
    {0, 0, 0, 0},        // Execute
    {0, 0, 0, 0},        // Print Screen
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
}};

std::optional<ScanCodes> ExtendedKey(std::uint16_t virtualKey) {
  if (virtualKey >= F1 && virtualKey <= F12) {
    const int number = virtualKey - F1 + 1;
    if (number == 11) return ScanCodes{133, 135, 137, 139};
    if (number == 12) return ScanCodes{134, 136, 138, 140};
    const auto offset = static_cast<std::uint8_t>(number - 1);
    return ScanCodes{static_cast<std::uint8_t>(59 + offset), static_cast<std::uint8_t>(84 + offset),
                     static_cast<std::uint8_t>(94 + offset),
                     static_cast<std::uint8_t>(104 + offset)};
  }
  if (virtualKey >= PageUp && virtualKey <= Delete) {
    const ScanCodes codes = kEditingKeys[static_cast<std::size_t>(virtualKey - PageUp)];
    if (codes.Plain != 0) return codes;
  }
  return std::nullopt;
}

// Alt with a letter or digit gives that key's scan code (the virtual keys of letters and
// digits are their upper-case ASCII codes).
std::optional<std::uint8_t> AltScanCode(std::uint16_t virtualKey) {
  static constexpr std::array<std::uint8_t, 26> kLetters = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,   // A-M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};  // N-Z
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return kLetters[static_cast<std::size_t>(virtualKey - 'A')];
  if (virtualKey >= '1' && virtualKey <= '9')
    return static_cast<std::uint8_t>(120 + (virtualKey - '1'));
  if (virtualKey == '0') return 129;
  return std::nullopt;
}

bool IsModifierAlone(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case ShiftKey:
    case ControlKey:
    case Menu:
    case 0x14:  // Caps Lock
    case 0x90:  // Num Lock
    case 0x91:  // Scroll Lock
    case 0x5B:  // the Windows keys
    case 0x5C:
    case 0x5D:  // the menu key
    case 0xA0:  // left and right Shift, Ctrl and Alt
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
      return true;
    default:
      return false;
  }
}

// A typed character as its byte: ASCII as itself, the rest as code page 437 has it (none
// where it has none, nor for half of a UTF-16 pair: code page 437 holds no such character).
std::optional<std::uint8_t> CharacterByte(char16_t character) {
  if (character == 127) return kBackspace;
  if (character < 128) return static_cast<std::uint8_t>(character);
  if (character >= 0xD800 && character <= 0xDFFF) return std::nullopt;
  return Cp437FromUnicode(character);
}

// The keys one press gives: none, one, or Esc and a key (Alt with a key that has no scan code
// of its own, as a terminal sends it).
std::vector<KeyEvent> KeysOf(const ConsoleKeyRecord& record) {
  const bool shift = (record.ControlKeys & Shift) != 0;
  const bool ctrl = (record.ControlKeys & (LeftCtrl | RightCtrl)) != 0;
  const bool alt = (record.ControlKeys & (LeftAlt | RightAlt)) != 0;
  const std::uint16_t key = record.VirtualKey;

  if (const auto codes = ExtendedKey(key)) {
    const std::uint8_t code = ctrl    ? codes->Ctrl
                              : alt   ? codes->Alt
                              : shift ? codes->Shift
                                      : codes->Plain;
    return {KeyEvent{true, code}};
  }
  switch (key) {
    case Escape:
      return {KeyEvent{false, kEscape}};
    case Return:
      return {KeyEvent{false, record.Character == kCtrlEnter ? kCtrlEnter : kEnter}};
    case Backspace:
      return {KeyEvent{false, kBackspace}};
    case Tab:
      return {shift ? KeyEvent{true, kShiftTab} : KeyEvent{false, kTab}};
    default:
      break;
  }
  if (IsModifierAlone(key)) return {};
  // Alt without Ctrl: with both, it is AltGr typing a character.
  const bool altOnly = alt && !ctrl;
  if (altOnly) {
    if (const auto scanCode = AltScanCode(key)) return {KeyEvent{true, *scanCode}};
  }
  if (record.Character == 0) {
    // Ctrl with a letter, where the console gives no character for it.
    if (ctrl && key >= 'A' && key <= 'Z') {
      return {KeyEvent{false, static_cast<std::uint8_t>(key - 'A' + 1)}};
    }
    return {};
  }
  const auto byte = CharacterByte(record.Character);
  if (!byte) return {};
  if (altOnly && *byte >= 32) return {KeyEvent{false, kEscape}, KeyEvent{false, *byte}};
  return {KeyEvent{false, *byte}};
}

}  // namespace

void TranslateConsoleKey(const ConsoleKeyRecord& record, std::vector<KeyEvent>& keys) {
  std::vector<KeyEvent> press;
  if (record.Down) {
    press = KeysOf(record);
  } else if (record.VirtualKey == Menu && record.Character != 0) {
    // A character composed on the numeric keypad with Alt arrives as Alt is let go.
    if (const auto byte = CharacterByte(record.Character)) press.push_back(KeyEvent{false, *byte});
  }
  const int times = record.Repeat == 0 ? 1 : record.Repeat;
  for (int i = 0; i < times; ++i) keys.insert(keys.end(), press.begin(), press.end());
}
