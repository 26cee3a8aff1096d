#include "platform/text/key_decoder.hpp"

#include <array>
#include <optional>

#include "console/cp437.hpp"

namespace {

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kStringTerminator = 0x9C;           // ST in its 8-bit form
constexpr std::uint8_t kControlSequenceIntroducer = 0x9B;  // CSI in its 8-bit form
constexpr std::uint8_t kSingleShift3 = 0x8F;               // SS3 in its 8-bit form
constexpr std::uint8_t kUtf8LeadOfC1 = 0xC2;  // U+0080-U+009F are C2 80 to C2 9F in UTF-8

// ESC ] (OSC), ESC _ (APC) and ESC ^ (PM) open strings; ESC P (DCS) and ESC X (SOS) open
// them only when more bytes follow at once, and are Alt-P and Alt-X alone.
bool OpensStringAfterEscape(std::uint8_t byte) {
  return byte == ']' || byte == '_' || byte == '^';
}
bool OpensStringInABurst(std::uint8_t byte) {
  return byte == 'P' || byte == 'X';
}
// The 8-bit DCS, SOS, OSC, PM and APC.
bool OpensStringAlone(std::uint8_t byte) {
  return byte == 0x90 || byte == 0x98 || byte == 0x9D || byte == 0x9E || byte == 0x9F;
}
bool IsC1Control(char32_t control) {
  return control >= 0x80 && control <= 0x9F;
}
// CAN and SUB: a terminal ends any sequence or string at either of them.
bool CancelsSequence(std::uint8_t byte) {
  return byte == 0x18 || byte == 0x1A;
}
constexpr std::size_t kLongestParameters = 16;

// The scan codes of a key in its plain, shifted, Ctrl and Alt forms.
struct ScanCodes {
  std::uint8_t Plain, Shift, Ctrl, Alt;
};

constexpr ScanCodes kHome{71, 71, 119, 151};
constexpr ScanCodes kUp{72, 72, 141, 152};
constexpr ScanCodes kPageUp{73, 73, 132, 153};
constexpr ScanCodes kLeft{75, 75, 115, 155};
constexpr ScanCodes kRight{77, 77, 116, 157};
constexpr ScanCodes kEnd{79, 79, 117, 159};
constexpr ScanCodes kDown{80, 80, 145, 160};
constexpr ScanCodes kPageDown{81, 81, 118, 161};
constexpr ScanCodes kInsert{82, 82, 146, 162};
constexpr ScanCodes kDelete{83, 83, 147, 163};

constexpr ScanCodes FunctionKey(int number) {
  if (number == 11) return {133, 135, 137, 139};
  if (number == 12) return {134, 136, 138, 140};
  const auto offset = static_cast<std::uint8_t>(number - 1);
  return {static_cast<std::uint8_t>(59 + offset), static_cast<std::uint8_t>(84 + offset),
          static_cast<std::uint8_t>(94 + offset), static_cast<std::uint8_t>(104 + offset)};
}

// Alt with a letter or digit gives that key's scan code.
std::optional<std::uint8_t> AltScanCode(std::uint8_t byte) {
  static constexpr std::array<std::uint8_t, 26> kLetters = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,   // A-M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};  // N-Z
  if (byte >= 'a' && byte <= 'z') return kLetters[static_cast<std::size_t>(byte - 'a')];
  if (byte >= 'A' && byte <= 'Z') return kLetters[static_cast<std::size_t>(byte - 'A')];
  if (byte >= '1' && byte <= '9') return static_cast<std::uint8_t>(120 + (byte - '1'));
  if (byte == '0') return 129;
  return std::nullopt;
}

KeyEvent Extended(std::uint8_t scanCode) {
  return KeyEvent{true, scanCode};
}
KeyEvent Plain(std::uint8_t byte) {
  return KeyEvent{false, byte};
}

// xterm's modifier parameter m: m - 1 holds shift 1, alt 2 and ctrl 4.
std::uint8_t WithModifier(const ScanCodes& codes, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if ((bits & 4) != 0) return codes.Ctrl;
  if ((bits & 2) != 0) return codes.Alt;
  if ((bits & 1) != 0) return codes.Shift;
  return codes.Plain;
}

// The numbers of a parameter string such as "1;5"; missing ones read as 0.
std::array<int, 2> ParametersOf(const std::string& text) {
  std::array<int, 2> numbers{0, 0};
  std::size_t index = 0;
  for (const char c : text) {
    if (c == ';') {
      if (++index == numbers.size()) break;
    } else if (c >= '0' && c <= '9' && numbers[index] < 1000) {
      numbers[index] = numbers[index] * 10 + (c - '0');
    }
  }
  return numbers;
}

std::optional<ScanCodes> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(number - 11);
    case 23:
      return FunctionKey(11);
    case 24:
      return FunctionKey(12);
    default:
      return std::nullopt;
  }
}

// The keys that CSI and SS3 sequences end with a letter for.
std::optional<ScanCodes> LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return FunctionKey(1);
    case 'Q':
      return FunctionKey(2);
    case 'R':
      return FunctionKey(3);
    case 'S':
      return FunctionKey(4);
    default:
      return std::nullopt;
  }
}

bool IsParameterByte(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinalByte(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte, std::vector<KeyEvent>& keys) {
  // An unfinished character is no sequence: it is dropped and the CAN or SUB typed (FeedUtf8).
  if (CancelsSequence(byte) && state_ != State::Ground && state_ != State::Utf8) {
    state_ = State::Ground;
    return;
  }
  switch (state_) {
    case State::Ground:
      FeedGround(byte, keys);
      break;
    case State::Escape:
      FeedEscape(byte, keys);
      break;
    case State::StringOrAlt:
      OpenString();
      FeedString(byte);
      break;
    case State::Csi:
      FeedCsi(byte, keys);
      break;
    case State::LinuxFunction:
      // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E') keys.push_back(Extended(FunctionKey(byte - 'A' + 1).Plain));
      break;
    case State::Ss3:
      FeedSs3(byte, keys);
      break;
    case State::Utf8:
      FeedUtf8(byte, keys);
      break;
    case State::Swallow:
      if (byte == kEscape) {
        state_ = State::Escape;
      } else if (!IsParameterByte(byte)) {
        state_ = State::Ground;
      }
      break;
    case State::String:
      FeedString(byte);
      break;
    case State::StringEscape:
      // ESC \ ends the string; an escape followed by anything else is part of it.
      if (byte == '\\') {
        state_ = State::Ground;
      } else {
        state_ = State::String;
        FeedString(byte);
      }
      break;
  }
}

void KeyDecoder::OpenString() {
  state_ = State::String;
  continuationBytesLeft_ = 0;
  stringLength_ = 0;
}

void KeyDecoder::FeedString(std::uint8_t byte) {
  // A string whose end never comes does not hold the keys for ever.
  if (++stringLength_ >= LongestString) {
    state_ = State::Ground;
    return;
  }
  // In UTF-8 a byte 0x80-0xBF after a lead byte belongs to a character of the string's text,
  // so a 0x9C there is no terminator.
  // C2 9C is ST itself, UTF-8-encoded.
  if (utf8_ && continuationBytesLeft_ > 0 && (byte & 0xC0U) == 0x80U) {
    --continuationBytesLeft_;
    if (stringLead_ == kUtf8LeadOfC1 && byte == kStringTerminator) state_ = State::Ground;
    return;
  }
  continuationBytesLeft_ = 0;
  if (byte == kBell || byte == kStringTerminator) {
    state_ = State::Ground;
  } else if (byte == kEscape) {
    state_ = State::StringEscape;
  } else if (utf8_ && byte >= 0xC2 && byte <= 0xF4) {
    continuationBytesLeft_ = byte <= 0xDF ? 1 : byte <= 0xEF ? 2 : 3;
    stringLead_ = byte;
  }
}

void KeyDecoder::Timeout(std::vector<KeyEvent>& keys) {
  if (state_ == State::Escape) keys.push_back(Plain(kEscape));
  if (state_ == State::StringOrAlt) keys.push_back(Extended(*AltScanCode(escaped_)));
  state_ = State::Ground;
}

int KeyDecoder::WaitMs() const {
  switch (state_) {
    case State::String:
    case State::StringEscape:
      return StringWaitMs;
    case State::StringOrAlt:
      return BurstWaitMs;
    default:
      return SequenceWaitMs;
  }
}

void KeyDecoder::FeedGround(std::uint8_t byte, std::vector<KeyEvent>& keys) {
  if (byte == kEscape) {
    state_ = State::Escape;
  } else if (byte == 0) {
    keys.push_back(Extended(3));  // Ctrl-@ is 0 3 on a PC keyboard
  } else if (byte == 127 || byte == 8) {
    keys.push_back(Plain(8));
  } else if (byte < 0x80) {
    keys.push_back(Plain(byte));
  } else if (IsC1Control(byte)) {
    // Only here, outside a character: in UTF-8 these bytes also continue characters.
    OpenC1(byte);
  } else if (utf8_ && StartUtf8(byte)) {
    state_ = State::Utf8;
  }
}

// A C1 control, as one byte or UTF-8-encoded, opens what its 7-bit form (ESC and a byte 0x40
// above it) opens; the other C1 controls are no keys.
void KeyDecoder::OpenC1(char32_t control) {
  state_ = State::Ground;
  parameters_.clear();
  continuationBytesLeft_ = 0;
  if (control == kControlSequenceIntroducer) {
    state_ = State::Csi;
  } else if (control == kSingleShift3) {
    state_ = State::Ss3;
  } else if (OpensStringAlone(static_cast<std::uint8_t>(control))) {
    OpenString();
  }
}

// A lead byte opens a character of two to four bytes; anything else (a stray continuation
// byte) is dropped.
bool KeyDecoder::StartUtf8(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1FU;
    continuationBytesLeft_ = 1;
    smallestCodePoint_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0FU;
    continuationBytesLeft_ = 2;
    smallestCodePoint_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07U;
    continuationBytesLeft_ = 3;
    smallestCodePoint_ = 0x10000;
  } else {
    return false;
  }
  return true;
}

void KeyDecoder::FeedUtf8(std::uint8_t byte, std::vector<KeyEvent>& keys) {
  if ((byte & 0xC0U) != 0x80U) {
    state_ = State::Ground;  // a broken character is dropped; this byte starts afresh
    FeedGround(byte, keys);
    return;
  }
  codePoint_ = (codePoint_ << 6U) | (byte & 0x3FU);
  if (--continuationBytesLeft_ > 0) return;
  state_ = State::Ground;
  const bool valid = codePoint_ >= smallestCodePoint_ && codePoint_ <= 0x10FFFF &&
                     !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  if (!valid) return;
  if (IsC1Control(codePoint_)) {
    OpenC1(codePoint_);
    return;
  }
  if (const auto cp437 = Cp437FromUnicode(codePoint_)) keys.push_back(Plain(*cp437));
}

void KeyDecoder::FeedEscape(std::uint8_t byte, std::vector<KeyEvent>& keys) {
  if (byte == '[') {
    state_ = State::Csi;
    parameters_.clear();
  } else if (byte == 'O') {
    state_ = State::Ss3;
    parameters_.clear();
  } else if (byte == kEscape) {
    keys.push_back(Plain(kEscape));  // the first Esc alone; the second may start a sequence
  } else if (OpensStringAfterEscape(byte)) {
    OpenString();
  } else if (timed_ && OpensStringInABurst(byte)) {
    state_ = State::StringOrAlt;
    escaped_ = byte;
  } else if (const auto scanCode = AltScanCode(byte)) {
    state_ = State::Ground;
    keys.push_back(Extended(*scanCode));
  } else {
    state_ = State::Ground;
    keys.push_back(Plain(kEscape));
    FeedGround(byte, keys);
  }
}

void KeyDecoder::FeedCsi(std::uint8_t byte, std::vector<KeyEvent>& keys) {
  if (byte == '[' && parameters_.empty()) {
    state_ = State::LinuxFunction;
  } else if (IsParameterByte(byte)) {
    parameters_.push_back(static_cast<char>(byte));
    if (parameters_.size() > kLongestParameters) state_ = State::Swallow;
  } else if (IsFinalByte(byte)) {
    state_ = State::Ground;
    FinishCsi(byte, keys);
  } else {
    // A broken sequence is dropped whole; an Esc inside it starts the next one.
    state_ = byte == kEscape ? State::Escape : State::Ground;
    parameters_.clear();
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final, std::vector<KeyEvent>& keys) {
  const bool privateForm = !parameters_.empty() && (parameters_[0] < '0' || parameters_[0] > ';');
  if (privateForm) return;  // mouse reports, focus events and the like are no keys
  const auto [first, modifier] = ParametersOf(parameters_);
  if (final == '~') {
    if (const auto codes = TildeKey(first))
      keys.push_back(Extended(WithModifier(*codes, modifier)));
  } else if (final == 'Z') {
    keys.push_back(Extended(15));  // Shift-Tab
  } else if (const auto codes = LetterKey(final)) {
    keys.push_back(Extended(WithModifier(*codes, modifier)));
  }
}

void KeyDecoder::FeedSs3(std::uint8_t byte, std::vector<KeyEvent>& keys) {
  if ((byte >= '0' && byte <= '9') || byte == ';') {
    if (parameters_.size() < kLongestParameters) parameters_.push_back(static_cast<char>(byte));
    return;
  }
  state_ = State::Ground;
  if (byte == 'M') {
    keys.push_back(Plain(13));  // keypad Enter
  } else if (byte >= 'p' && byte <= 'y') {
    keys.push_back(Plain(static_cast<std::uint8_t>('0' + (byte - 'p'))));
  } else if (const auto codes = LetterKey(byte)) {
    const auto numbers = ParametersOf(parameters_);
    const int modifier = numbers[1] != 0 ? numbers[1] : numbers[0];
    keys.push_back(Extended(WithModifier(*codes, modifier)));
  } else if (byte == kEscape) {
    state_ = State::Escape;
  }
}
