#pragma once
// Code page 437: the glyph of every byte, and the way back for typed characters.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Unicode character that shows each byte; byte 0 shows as a blank.
extern const std::array<char32_t, 256> Cp437GlyphTable;

// A plain ASCII stand-in for each byte, for terminals without UTF-8.
extern const std::array<char, 256> Cp437AsciiTable;

// The byte from 128 to 255 that shows a typed character, if code page 437 has it.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t character);

// The glyphs of code page 437 text, encoded as UTF-8 (a file name as the player typed it).
std::string Utf8FromCp437(std::string_view text);
