#include "campaign/title.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/test_game.hpp"

namespace {

constexpr int kShownInLastRow = 56;  // of row 19

// A picture whose every row is one letter ("A" on row 1, "B" on row 2...) and whose cells
// carry no colour code; tests then put codes where they need them.
TitleImage LetteredPicture() {
  TitleImage picture{};
  for (std::size_t cell = 0; cell < TitleCells; ++cell) {
    picture[2 * cell] = static_cast<std::uint8_t>('A' + cell / 80);
    picture[2 * cell + 1] = 0;
  }
  return picture;
}

void SetCode(TitleImage& picture, std::size_t cell, std::uint8_t code) {
  picture[2 * cell + 1] = code;
}

TEST(ShowTitle, DrawsTheShownCellsThenThePromptOnRow22) {
  TestGame game;
  TitleImage picture = LetteredPicture();
  SetCode(picture, 0, '7');
  game.Keys("k");
  ShowTitle(game.Game, picture);
  const Screen& view = game.View();
  // Nothing scrolled: row 1 is still at the top.
  for (int row = 0; row < 18; ++row) {
    EXPECT_EQ(view.RowText(row), std::string(80, static_cast<char>('A' + row))) << row;
  }
  EXPECT_EQ(RowTrimmed(view, 18), std::string(kShownInLastRow, 'S'));  // cells 1497-2000 unseen
  EXPECT_EQ(RowTrimmed(view, 19), "");
  EXPECT_EQ(RowTrimmed(view, 20), "");
  EXPECT_EQ(RowTrimmed(view, 21), "Press any key to continue");
  for (int row = 22; row < Screen::Rows; ++row) EXPECT_EQ(RowTrimmed(view, row), "") << row;
  EXPECT_EQ(view.CursorRow(), 22);
  EXPECT_EQ(view.CursorColumn(), 0);
  EXPECT_EQ(game.State().LastKey, 'k');
}

struct CodedCell {
  std::size_t Cell;
  std::uint8_t Code;
};

TEST(ShowTitle, KeepsTheColourOfTheLastValidCode) {
  TestGame game;
  TitleImage picture = LetteredPicture();
  const CodedCell codes[] = {
      {3, '0'},                // 48 is no code: still colour 0
      {5, '4'},                // red from here
      {7, '0'},                // no code: red stays
      {8, 7},                  // a colour number is no code either
      {9, 158},                // white
      {10, '9'},               // light blue
      {11, 159},               // one past white's code: no code
      {12, 108},               // light green
      {13, 109},   {14, 148},  // yellow
      {15, 118},               // light cyan
      {16, 128},               // light red
      {17, 138},               // light magenta
      {18, '1'},   {19, ':'},  // the byte after "9"
      {1200, '2'},
  };
  for (const auto& c : codes) SetCode(picture, c.Cell, c.Code);
  game.Console.SetTextColour(Colour::LightRed);  // what was in force before does not count
  game.Keys(" ");
  ShowTitle(game.Game, picture);
  const Screen& view = game.View();
  EXPECT_EQ(RowColours(view, 0, 0, 21), (std::vector<int>{0, 0,  0,  0,  0,  4,  4,  4, 4, 15, 9,
                                                          9, 10, 10, 14, 11, 12, 13, 1, 1, 1}));
  EXPECT_EQ(view.At(14, 79).Colour, 1);  // cell 1200 is the 1201st
  EXPECT_EQ(view.At(15, 0).Colour, 2);
  EXPECT_EQ(view.At(18, kShownInLastRow - 1).Colour, 2);
  EXPECT_EQ(RowColours(view, 21, 0, 25), std::vector<int>(25, 2));  // the prompt keeps it
}

TEST(ShowTitle, DrawsAPictureWithoutCodesInColourZero) {
  TestGame game;
  TitleImage picture = LetteredPicture();
  for (std::size_t cell = TitleShownCells; cell < TitleCells; ++cell) SetCode(picture, cell, 158);
  game.Keys("x");
  ShowTitle(game.Game, picture);
  for (int row = 0; row < 18; ++row) {
    EXPECT_EQ(RowColours(game.View(), row, 0, 80), std::vector<int>(80, 0)) << row;
  }
  EXPECT_EQ(RowColours(game.View(), 21, 0, 25), std::vector<int>(25, 0));
}

TEST(ShowTitle, EndsItsWaitWithTheFirstByteOfAnExtendedKey) {
  TestGame game;
  game.Keys(std::string("\0H", 2));  // Up
  ShowTitle(game.Game);
  EXPECT_EQ(game.State().LastKey, 0);
  EXPECT_EQ(game.Console.GetKey(), 'H');  // left for the load question
}

TEST(TitlePicture, DrawsInColourWithThePromptInWhite) {
  TestGame game;
  game.Keys("k");
  ShowTitle(game.Game);
  const Screen& view = game.View();
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    const int row = static_cast<int>(cell / 80);
    const int column = static_cast<int>(cell % 80);
    ASSERT_EQ(view.At(row, column).Glyph, TitlePicture[2 * cell]) << cell;
    ASSERT_EQ(view.At(row, column).Colour, ColourOfTitleCode(TitlePicture[2 * cell + 1])) << cell;
  }
  EXPECT_EQ(view.At(0, 0).Colour, 7);
  EXPECT_EQ(RowTrimmed(view, 21), "Press any key to continue");
  EXPECT_EQ(RowColours(view, 21, 0, 25), std::vector<int>(25, 15));
  EXPECT_EQ(view.CursorRow(), 22);
}

TEST(TitlePicture, KeepsToTheFormat) {
  std::set<int> colours;
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    SCOPED_TRACE(cell);
    const std::uint8_t glyph = TitlePicture[2 * cell];
    EXPECT_TRUE((glyph >= 32 && glyph <= 126) || (glyph >= 179 && glyph <= 218));
    const int colour = ColourOfTitleCode(TitlePicture[2 * cell + 1]);
    EXPECT_GE(colour, 1);
    colours.insert(colour);
  }
  EXPECT_EQ(ColourOfTitleCode(TitlePicture[1]), 7);
  EXPECT_EQ(ColourOfTitleCode(TitlePicture[2 * TitleShownCells - 1]), 15);
  for (std::size_t cell = TitleShownCells; cell < TitleCells; ++cell) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(TitlePicture[2 * cell], ' ');
    EXPECT_EQ(TitlePicture[2 * cell + 1], 158);
  }
  EXPECT_GE(colours.size(), 6U);  // a picture in colour, not a grey page
}

}  // namespace
