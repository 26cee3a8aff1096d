#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, NoGlyphIsAControlCharacter) {
  // Every byte of a name or a file is drawn as its glyph, so none may reach the terminal as
  // a control code: not C0, not DEL, not C1.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t glyph = Cp437GlyphTable[static_cast<std::size_t>(byte)];
    EXPECT_GE(glyph, U' ');
    EXPECT_NE(glyph, U'\x7f');
    EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0);
    const char ascii = Cp437AsciiTable[static_cast<std::size_t>(byte)];
    EXPECT_TRUE(ascii >= ' ' && ascii < '\x7f');
  }
}

TEST(Cp437, EveryByteHasItsOwnGlyph) {
  std::set<char32_t> glyphs(Cp437GlyphTable.begin() + 1, Cp437GlyphTable.end());
  EXPECT_EQ(glyphs.size(), 255U);  // byte 0 shows as a blank like the space
}

TEST(Cp437, KnownGlyphs) {
  const std::vector<std::pair<int, char32_t>> cases = {
      {0, U' '},        {1, U'\u263A'},   {65, U'A'},       {127, U'\u2302'}, {130, U'\u00E9'},
      {156, U'\u00A3'}, {179, U'\u2502'}, {191, U'\u2510'}, {192, U'\u2514'}, {193, U'\u2534'},
      {194, U'\u252C'}, {196, U'\u2500'}, {217, U'\u2518'}, {218, U'\u250C'}, {219, U'\u2588'},
      {205, U'\u2550'}, {186, U'\u2551'}, {255, U'\u00A0'}};
  for (const auto& [byte, glyph] : cases) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(Cp437GlyphTable[static_cast<std::size_t>(byte)], glyph);
  }
}

TEST(Cp437, TypedCharactersMapBackToTheirBytes) {
  for (int byte = 128; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(Cp437FromUnicode(Cp437GlyphTable[static_cast<std::size_t>(byte)]), byte);
  }
  EXPECT_EQ(Cp437FromUnicode(U'A'), std::nullopt);  // ASCII is typed as itself
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), std::nullopt);
}

TEST(Cp437, TheAsciiStandInsDrawBoxesWithPlusMinusAndBar) {
  EXPECT_EQ(Cp437AsciiTable[218], '+');
  EXPECT_EQ(Cp437AsciiTable[196], '-');
  EXPECT_EQ(Cp437AsciiTable[179], '|');
  EXPECT_EQ(Cp437AsciiTable[194], '+');
  EXPECT_EQ(Cp437AsciiTable[130], 'e');
}

}  // namespace
