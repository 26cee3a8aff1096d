/*
 * Turns code page 437 bytes into UTF-8 by looking up each glyph and encoding it in one to three
 * bytes.
 */
#include "console/cp437.hpp"

void AppendGlyphAsUtf8(std::string& out, std::uint8_t byte) {
  const char32_t glyph = Cp437GlyphTable[byte];
  if (glyph < 0x80) {
    out.push_back(static_cast<char>(glyph));
  } else if (glyph < 0x800) {
    // Five high bits, then six low ones: U+00DF becomes C3 9F.
    out.push_back(static_cast<char>(0xC0 | (glyph >> 6)));
    out.push_back(static_cast<char>(0x80 | (glyph & 0x3F)));
  } else {  // every glyph lies in the Basic Multilingual Plane
    // Four bits, then six and six: U+2588 becomes E2 96 88.
    out.push_back(static_cast<char>(0xE0 | (glyph >> 12)));
    out.push_back(static_cast<char>(0x80 | ((glyph >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (glyph & 0x3F)));
  }
}

std::string Utf8FromCp437(std::string_view text) {
  std::string utf8;
  for (const char byte : text) AppendGlyphAsUtf8(utf8, static_cast<std::uint8_t>(byte));
  return utf8;
}
