#pragma once
// The keys of the Win32 console to DOS keys: a key record as ReadConsoleInputW gives it (its
// virtual key, scan code, character and the modifier keys held) becomes the bytes GetKey
// returns, the same as every terminal's: printable characters as their code page 437 bytes,
// Enter 13, Backspace 8, Tab 9, Esc 27, Ctrl-letters 1-26, and the cursor and function keys,
// Alt-letters and Alt-digits as extended keys with their DOS scan codes. Plain code with no
// console in it: the record's fields are copied into ConsoleKeyRecord, so tests feed it tables.
//
// The virtual key decides where there is one; the character alone where the console gives no
// virtual key (Wine's console gives none for characters typed outside ASCII), and nothing
// depends on the enhanced-key flag (Wine's console sets it for no arrow).

#include <cstdint>
#include <vector>

#include "console/key_event.hpp"

// The fields of a KEY_EVENT_RECORD that decide the key.
struct ConsoleKeyRecord {
  bool Down = true;
  std::uint16_t VirtualKey = 0;
  std::uint16_t ScanCode = 0;
  char16_t Character = 0;
  std::uint32_t ControlKeys = 0;  // dwControlKeyState
  std::uint16_t Repeat = 1;
};

// The flags of dwControlKeyState and the virtual keys the table knows, as Windows defines them.
namespace console_keys {
inline constexpr std::uint32_t RightAlt = 0x0001;
inline constexpr std::uint32_t LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004;
inline constexpr std::uint32_t LeftCtrl = 0x0008;
inline constexpr std::uint32_t Shift = 0x0010;

inline constexpr std::uint16_t Backspace = 0x08;
inline constexpr std::uint16_t Tab = 0x09;
inline constexpr std::uint16_t Return = 0x0D;
inline constexpr std::uint16_t ShiftKey = 0x10;
inline constexpr std::uint16_t ControlKey = 0x11;
inline constexpr std::uint16_t Menu = 0x12;  // Alt
inline constexpr std::uint16_t Escape = 0x1B;
inline constexpr std::uint16_t PageUp = 0x21;
inline constexpr std::uint16_t PageDown = 0x22;
inline constexpr std::uint16_t End = 0x23;
inline constexpr std::uint16_t Home = 0x24;
inline constexpr std::uint16_t Left = 0x25;
inline constexpr std::uint16_t Up = 0x26;
inline constexpr std::uint16_t Right = 0x27;
inline constexpr std::uint16_t Down = 0x28;
inline constexpr std::uint16_t Insert = 0x2D;
inline constexpr std::uint16_t Delete = 0x2E;
inline constexpr std::uint16_t F1 = 0x70;
inline constexpr std::uint16_t F12 = 0x7B;
}  // namespace console_keys

// Appends the keys one record gives (as many as its repeat count; none for a release or a
// modifier alone) to keys.
void TranslateConsoleKey(const ConsoleKeyRecord& record, std::vector<KeyEvent>& keys);
