#include "recording/recording_text.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "console/cp437.hpp"
#include "console/numbers.hpp"

namespace {

// The longest run written and the largest repeat accepted are the same, so what is written can be
// read back.
constexpr std::size_t kLongestRepeat = 65536;
constexpr std::size_t kShortestRun = 4;  // a shorter run of a bracketed byte is written out
constexpr std::size_t kQuotedLength = 24;

// The scan codes of the function keys: plain, with Shift, with Ctrl, with Alt.
struct FunctionKey {
  std::string_view Name;
  std::array<std::uint8_t, 4> Codes;
};
inline constexpr std::array FunctionKeyTable = {
    FunctionKey{"F1", {59, 84, 94, 104}},     FunctionKey{"F2", {60, 85, 95, 105}},
    FunctionKey{"F3", {61, 86, 96, 106}},     FunctionKey{"F4", {62, 87, 97, 107}},
    FunctionKey{"F5", {63, 88, 98, 108}},     FunctionKey{"F6", {64, 89, 99, 109}},
    FunctionKey{"F7", {65, 90, 100, 110}},    FunctionKey{"F8", {66, 91, 101, 111}},
    FunctionKey{"F9", {67, 92, 102, 112}},    FunctionKey{"F10", {68, 93, 103, 113}},
    FunctionKey{"F11", {133, 135, 137, 139}}, FunctionKey{"F12", {134, 136, 138, 140}},
};
// In the order of FunctionKey's Codes, as one index picks both: 98 stands at index 2 of F5 and is
// named "Ctrl-F5".
inline constexpr std::array<std::string_view, 4> kModifierTable = {"", "Shift-", "Ctrl-", "Alt-"};

// The cursor and editing keys: plain (Shift gives the same), with Ctrl, with Alt.
struct EditingKey {
  std::string_view Name;
  std::array<std::uint8_t, 3> Codes;
};
inline constexpr std::array EditingKeyTable = {
    EditingKey{"Home", {71, 119, 151}},  EditingKey{"Up", {72, 141, 152}},
    EditingKey{"PgUp", {73, 132, 153}},  EditingKey{"Left", {75, 115, 155}},
    EditingKey{"Right", {77, 116, 157}}, EditingKey{"End", {79, 117, 159}},
    EditingKey{"Down", {80, 145, 160}},  EditingKey{"PgDn", {81, 118, 161}},
    EditingKey{"Ins", {82, 146, 162}},   EditingKey{"Del", {83, 147, 163}},
};
// Matches the order of EditingKey's Codes, which have no entry for Shift.
inline constexpr std::array<std::string_view, 3> kEditingModifierTable = {"", "Ctrl-", "Alt-"};

// Alt with a letter or a digit gives the scan code of that key's place on the keyboard.
struct AltKeyRow {
  std::string_view Keys;
  std::uint8_t FirstCode;
};
// The keys of a row have consecutive codes: E is at index 2 of the first row, so Alt-E is 16 + 2 =
// 18.
inline constexpr std::array AltKeyRowTable = {
    AltKeyRow{"QWERTYUIOP", 16}, AltKeyRow{"ASDFGHJKL", 30}, AltKeyRow{"ZXCVBNM", 44},
    AltKeyRow{"123456789", 120}, AltKeyRow{"0", 129},
};

// Every scan code's name; those without one are Ext-N.
std::array<std::string, 256> MakeExtendedKeyNames() {
  std::array<std::string, 256> names;
  // All codes get a numbered name first, and the tables then overwrite those they know, so no
  // entry is left empty.
  for (std::size_t code = 0; code < names.size(); ++code)
    names[code] = "Ext-" + std::to_string(code);
  for (const auto& key : FunctionKeyTable) {
    for (std::size_t m = 0; m < kModifierTable.size(); ++m) {
      names[key.Codes[m]] = std::string(kModifierTable[m]) + std::string(key.Name);
    }
  }
  for (const auto& key : EditingKeyTable) {
    for (std::size_t m = 0; m < kEditingModifierTable.size(); ++m) {
      names[key.Codes[m]] = std::string(kEditingModifierTable[m]) + std::string(key.Name);
    }
  }
  for (const auto& row : AltKeyRowTable) {
    for (std::size_t i = 0; i < row.Keys.size(); ++i) {
      names[row.FirstCode + i] = std::string("Alt-") + row.Keys[i];
    }
  }
  names[3] = "Ctrl-@";
  names[15] = "Shift-Tab";
  return names;
}

// Built at the first call and kept for the rest of the run, so references into it stay valid.
const std::array<std::string, 256>& ExtendedKeyNames() {
  static const std::array<std::string, 256> names = MakeExtendedKeyNames();
  return names;
}

// Printable ASCII that stands for itself; "<" opens a name.
bool StandsForItself(std::uint8_t byte) {
  // A space is left out because it would be lost to the eye at the end of a line; AppendByteText
  // lets the inner ones through itself.
  return byte > ' ' && byte < 127 && byte != '<';
}

// The bytes shown as their glyph; 255 is a blank that no reader could see.
bool ShownAsGlyph(std::uint8_t byte) {
  return byte >= 128 && byte < 255;
}

struct ByteName {
  std::uint8_t Byte;
  std::string_view Name;
};
// Names a reader takes for bytes, the first of a byte the one keys are written with.
inline constexpr std::array ByteNameTable = {
    ByteName{8, "Backspace"}, ByteName{9, "Tab"},  ByteName{10, "LF"},    ByteName{13, "Enter"},
    ByteName{13, "CR"},       ByteName{27, "Esc"}, ByteName{32, "Space"},
};

std::string KeyByteName(std::uint8_t byte) {
  // The table is asked before the Ctrl rule, so 8 is "Backspace" and not "Ctrl-H", and 13 is
  // "Enter", the first of its two names. Of the rest, 1 becomes "Ctrl-A", while 0, 28 and 127
  // become plain numbers.
  for (const auto& entry : ByteNameTable) {
    if (entry.Byte == byte) return std::string(entry.Name);
  }
  if (byte >= 1 && byte <= 26) return std::string("Ctrl-") + static_cast<char>('A' + byte - 1);
  return std::to_string(byte);
}

// In a file's bytes a CR is a CR, not an Enter.
std::string FileByteName(std::uint8_t byte) {
  if (byte == 13) return "CR";
  // Control bytes in a file are no key presses, so 3 is written "3" where a key would be "Ctrl-C".
  // Backspace, Tab and LF keep their names.
  if (byte >= 1 && byte <= 26 && byte != 8 && byte != 9 && byte != 10) return std::to_string(byte);
  return KeyByteName(byte);
}

void AppendBracketed(std::string& out, std::string_view name, std::size_t count) {
  out += '<';
  out += name;
  if (count > 1) {
    out += '*';
    out += std::to_string(count);
  }
  out += '>';
}

// At most six decimal digits, whose value is at most `largest`.
std::optional<std::size_t> DecimalValue(std::string_view digits, std::size_t largest) {
  if (digits.size() > 6) return std::nullopt;
  const auto value = DecimalNumber(digits, largest);
  if (!value) return std::nullopt;
  return static_cast<std::size_t>(*value);
}

// A piece of text safe to show in a message: printable ASCII only, and short.
std::string Quoted(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, kQuotedLength)) {
    const auto byte = static_cast<std::uint8_t>(c);
    shown.push_back(byte >= ' ' && byte < 127 ? c : '?');
  }
  if (text.size() > kQuotedLength) shown += "...";
  return "\"" + shown + "\"";
}

// A bracketed name as the text held it, quoted: "<F13>".
std::string QuotedName(std::string_view name) {
  std::string bracketed(1, '<');
  bracketed.append(name);
  bracketed.push_back('>');
  return Quoted(bracketed);
}

struct Token {
  KeyEvent Key;
  std::size_t Repeat = 1;
};

// A name in angle brackets (without them): a byte's name or number, or, where keys are read,
// an extended key's name.
std::string ReadName(std::string_view name, bool keys, Token& token) {
  for (const auto& entry : ByteNameTable) {
    if (entry.Name == name) {
      token.Key = {false, entry.Byte};
      return {};
    }
  }
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z') {
    token.Key = {false, static_cast<std::uint8_t>(name[5] - 'A' + 1)};
    return {};
  }
  if (const auto number = DecimalValue(name, 255)) {
    token.Key = {false, static_cast<std::uint8_t>(*number)};
    return {};
  }
  const auto& names = ExtendedKeyNames();
  const auto* found = std::find(names.begin(), names.end(), name);
  std::optional<std::size_t> code;
  if (found != names.end()) code = static_cast<std::size_t>(found - names.begin());
  if (!code && name.substr(0, 4) == "Ext-") code = DecimalValue(name.substr(4), 255);
  if (!code) return QuotedName(name) + " names no key or byte";
  if (!keys) return QuotedName(name) + " is a key, not a byte";
  token.Key = {true, static_cast<std::uint8_t>(*code)};
  return {};
}

std::string ReadBracketed(std::string_view text, std::size_t& at, bool keys, Token& token) {
  const std::size_t close = text.find('>', at + 1);
  if (close == std::string_view::npos) return "a \"<\" without its \">\"";
  std::string_view name = text.substr(at + 1, close - at - 1);
  at = close + 1;
  const std::size_t star = name.rfind('*');
  if (star != std::string_view::npos) {
    const auto repeat = DecimalValue(name.substr(star + 1), kLongestRepeat);
    if (!repeat || *repeat == 0) {
      return QuotedName(name) + " repeats a byte other than 1 to 65536 times";
    }
    token.Repeat = *repeat;
    name = name.substr(0, star);
  }
  return ReadName(name, keys, token);
}

// One UTF-8 character: its code point, or nothing when the bytes are not UTF-8.
std::optional<char32_t> ReadUtf8(std::string_view text, std::size_t& at) {
  const auto first = static_cast<std::uint8_t>(text[at]);
  // The first byte tells the length. A continuation byte, 0x80 to 0xBF, gives 0 and cannot start a
  // character.
  const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
  if (length == 0 || first >= 0xF8 || at + static_cast<std::size_t>(length) > text.size()) {
    return std::nullopt;
  }
  // The mask drops the length bits, and each further byte adds six. For E2 95 90 the value goes
  // 0x2, 0x95, 0x2550.
  char32_t point = first & (0x7FU >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0U) != 0x80U) return std::nullopt;
    point = (point << 6) | (next & 0x3FU);
  }
  // Moved only on success; after a failure `at` still points at the first byte.
  at += static_cast<std::size_t>(length);
  return point;
}

std::string ReadToken(std::string_view text, std::size_t& at, bool keys, Token& token) {
  const auto byte = static_cast<std::uint8_t>(text[at]);
  if (byte == '<') return ReadBracketed(text, at, keys, token);
  if (byte < 128) {
    ++at;
    if (byte < ' ' || byte == 127) {
      std::string why = "a control character (";
      why += std::to_string(byte);
      return why + ")";
    }
    token.Key = {false, byte};
    return {};
  }
  const auto point = ReadUtf8(text, at);
  if (!point) return "bytes that are not UTF-8";
  const auto glyph = Cp437FromUnicode(*point);
  if (!glyph) return "a character that code page 437 does not have";
  token.Key = {false, *glyph};
  return {};
}

}  // namespace

void AppendKeyText(std::string& out, KeyEvent key) {
  // Tested first, because Code is then a scan code and not a character: 59 is "<F1>" when extended
  // and ";" when not.
  if (key.Extended) {
    AppendBracketed(out, ExtendedKeyNames()[key.Code], 1);
  } else if (StandsForItself(key.Code)) {
    out.push_back(static_cast<char>(key.Code));
  } else if (ShownAsGlyph(key.Code)) {
    AppendGlyphAsUtf8(out, key.Code);
  } else {
    AppendBracketed(out, KeyByteName(key.Code), 1);
  }
}

void AppendByteText(std::string& out, std::string_view bytes) {
  const std::size_t lastSeen = bytes.find_last_not_of(' ');
  // Blanks from here to the end are bracketed so that they can be seen and counted. With "ab" and
  // five blanks this is 2, and the result is "ab<Space*5>"; bytes that are all blank give 0.
  const std::size_t blanksFrom = lastSeen == std::string_view::npos ? 0 : lastSeen + 1;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if ((byte == ' ' && at < blanksFrom) || StandsForItself(byte)) {
      out.push_back(static_cast<char>(byte));
      ++at;
    } else if (ShownAsGlyph(byte)) {
      AppendGlyphAsUtf8(out, byte);
      ++at;
    } else {
      std::size_t run = 1;
      while (at + run < bytes.size() && bytes[at + run] == bytes[at] && run < kLongestRepeat) ++run;
      // Back to one byte at a time: three zero bytes become "<0><0><0>", four become "<0*4>".
      // Bytes that show as themselves or as glyphs never reach this and are not counted.
      if (run < kShortestRun) run = 1;
      AppendBracketed(out, FileByteName(byte), run);
      at += run;
    }
  }
}

// Turns a UTF-8 name into code page 437 bytes first, so that a typed letter is written as itself
// and not as the glyphs of its separate UTF-8 bytes.
void AppendNameText(std::string& out, std::string_view name) {
  std::string typed;
  for (std::size_t at = 0; at < name.size();) {
    if (static_cast<std::uint8_t>(name[at]) < 128) {
      typed.push_back(name[at++]);
      continue;
    }
    const auto point = ReadUtf8(name, at);
    const auto glyph = point ? Cp437FromUnicode(*point) : std::nullopt;
    // All or nothing: one character without a glyph sends the whole original name through as raw
    // bytes, and what was converted so far is dropped.
    if (!glyph) return AppendByteText(out, name);  // not the glyphs of typed text
    typed.push_back(static_cast<char>(*glyph));
  }
  AppendByteText(out, typed);
}

// Keys read before a fault stay in the vector, so a caller must look at the reason before using
// them.
std::string ReadKeyText(std::string_view text, std::vector<KeyEvent>& keys) {
  std::size_t at = 0;
  while (at < text.size()) {
    Token token;
    if (std::string why = ReadToken(text, at, true, token); !why.empty()) return why;
    if (token.Repeat != 1) return "a key is written once for every time it was read";
    keys.push_back(token.Key);
  }
  return {};
}

std::string ReadByteText(std::string_view text, std::string& bytes, std::size_t limit) {
  std::size_t at = 0;
  while (at < text.size()) {
    Token token;
    if (std::string why = ReadToken(text, at, false, token); !why.empty()) return why;
    // Tested before the append, so an oversized repeat takes no memory, and by subtraction, so the
    // sum cannot overflow. With a limit of 80 and 78 bytes held, a repeat of 3 is refused. The min
    // keeps the difference at zero when `bytes` arrives already longer than the limit.
    if (token.Repeat > limit - std::min(limit, bytes.size())) {
      return "more than " + std::to_string(limit) + " bytes";
    }
    bytes.append(token.Repeat, static_cast<char>(token.Key.Code));
  }
  return {};
}
