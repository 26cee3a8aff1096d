/*
 * Checks which cells ConsoleCells asks to be written for a screen in a window of a given size.
 * Render compares the screen with what it gave last time and returns runs of changed cells and the
 * cursor's place. It clears the window and draws everything again on the first frame and after a
 * new size, Forget or the too-small message. What a call returns thus depends on the calls made
 * before it on the same object.
 */
#include "platform/windows/console_cells.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The runs' characters as text, for messages and comparisons of ASCII rows.
std::string Text(const CellRun& run) {
  std::string text;
  for (const auto& cell : run.Cells) text.push_back(static_cast<char>(cell.Character));
  return text;
}

TEST(ConsoleCells, GlyphsAreTheirUnicodeCharactersAndColoursTheConsolesAttributes) {
  const struct {
    Cell In;
    ConsoleCell Out;
  } cases[] = {
      {{'A', 7}, {u'A', 7}},      {{201, 12}, {u'\u2554', 12}},  // a double corner in light red
      {{1, 14}, {u'\u263A', 14}},                                // a face, not a control code
      {{0, 9}, {u' ', 9}},                                       // 0 and 255 are blanks
      {{255, 3}, {u' ', 3}},      {{176, 8}, {u'\u2591', 8}},
      {{'x', 0x1F}, {u'x', 15}},  // only the text colour: the background stays black
  };
  for (const auto& c : cases) {
    // Compares whole cells: colour 0x1F has to lose its upper four bits and come out as 15.
    EXPECT_EQ(ConsoleCells::CellOf(c.In), c.Out) << int(c.In.Glyph);
  }
}

TEST(ConsoleCells, TheFirstFrameClearsAndLaterOnesWriteOnlyWhatChanged) {
  Screen screen;
  screen.Put("Hello");
  screen.NewLine();
  screen.SetColour(10);
  screen.Put("World");
  ConsoleCells cells;
  CellFrame first = cells.Render(screen, 25, 80);
  EXPECT_TRUE(first.ClearFirst);
  // Only text is drawn after a clear, so two rows of words make two runs and the other 23 rows
  // none.
  ASSERT_EQ(first.Runs.size(), 2U) << "the blank rows are cleared already";
  EXPECT_EQ(first.Runs[0].Row, 0);
  EXPECT_EQ(first.Runs[0].Column, 0);
  EXPECT_EQ(Text(first.Runs[0]), "Hello");
  EXPECT_EQ(first.Runs[1].Row, 1);
  EXPECT_EQ(Text(first.Runs[1]), "World");
  EXPECT_EQ(first.Runs[1].Cells[0].Attributes, 10);
  EXPECT_EQ(first.CursorRow, 1);
  EXPECT_EQ(first.CursorColumn, 5);

  EXPECT_TRUE(cells.Render(screen, 25, 80).Runs.empty()) << "nothing changed";

  screen.Put('!');
  // Only the cell added after World differs from the last frame: one run of one cell at column 5.
  const CellFrame next = cells.Render(screen, 25, 80);
  EXPECT_FALSE(next.ClearFirst);
  ASSERT_EQ(next.Runs.size(), 1U);
  EXPECT_EQ(next.Runs[0].Row, 1);
  EXPECT_EQ(next.Runs[0].Column, 5);
  EXPECT_EQ(Text(next.Runs[0]), "!");
  EXPECT_EQ(next.CursorColumn, 6);
}

TEST(ConsoleCells, AChangeInTheMiddleOfARowWritesTheStretchBetween) {
  Screen screen;
  screen.Put("abcdefgh");
  ConsoleCells cells;
  cells.Render(screen, 25, 80);
  // A second screen rather than an edit of the first: cells are compared by content with the last
  // frame.
  Screen changed;
  changed.Put("aXcdeYgh");
  const CellFrame frame = cells.Render(changed, 25, 80);
  ASSERT_EQ(frame.Runs.size(), 1U);
  EXPECT_EQ(frame.Runs[0].Column, 1);
  // X at column 1 and Y at column 5 make one run of five cells, the unchanged cde included,
  // instead of two runs.
  EXPECT_EQ(Text(frame.Runs[0]), "XcdeY");
}

TEST(ConsoleCells, AWindowOf24RowsShowsTheRowsThatHoldTheCursor) {
  Screen screen;
  // Fills 24 rows with row 0 to row 23 and leaves the cursor on the 25th, so a window of 24 rows
  // must drop the first.
  for (int row = 0; row < Screen::Rows - 1; ++row) {
    screen.Put("row " + std::to_string(row));
    screen.NewLine();
  }
  screen.Put("last");
  ConsoleCells cells;
  const CellFrame frame = cells.Render(screen, 24, 80);
  EXPECT_TRUE(frame.ClearFirst);
  ASSERT_FALSE(frame.Runs.empty());
  EXPECT_EQ(frame.Runs.front().Row, 0);
  EXPECT_EQ(Text(frame.Runs.front()), "row 1") << "rows 2-25 while the cursor is on row 25";
  EXPECT_EQ(Text(frame.Runs.back()), "last");
  EXPECT_EQ(frame.Runs.back().Row, 23);
  EXPECT_EQ(frame.CursorRow, 23);
}

TEST(ConsoleCells, AResizedOrForgottenWindowIsDrawnAfresh) {
  Screen screen;
  screen.Put("x");
  ConsoleCells cells;
  cells.Render(screen, 25, 80);
  EXPECT_TRUE(cells.Render(screen, 30, 100).ClearFirst);
  // The new size is remembered after one frame.
  EXPECT_FALSE(cells.Render(screen, 30, 100).ClearFirst);
  cells.Forget();
  const CellFrame again = cells.Render(screen, 30, 100);
  EXPECT_TRUE(again.ClearFirst);
  EXPECT_EQ(again.Runs.size(), 1U);
}

TEST(ConsoleCells, ATooSmallWindowShowsTheMessageAndTheScreenComesBackWhole) {
  Screen screen;
  screen.Put("game");
  ConsoleCells cells;
  cells.Render(screen, 25, 80);
  const CellFrame small = cells.RenderTooSmall(20, 60);
  EXPECT_TRUE(small.ClearFirst);
  std::string message;
  for (const auto& run : small.Runs) {
    EXPECT_LE(run.Cells.size(), 60U);
    message += Text(run) + " ";
  }
  EXPECT_NE(message.find("Please make the terminal at least 80 columns by 24 lines"),
            std::string::npos);
  EXPECT_NE(message.find("It is now 60 by 20."), std::string::npos) << message;
  const CellFrame back = cells.Render(screen, 25, 80);
  // The message has replaced the game's text in the window, so even an unchanged screen is drawn
  // whole.
  EXPECT_TRUE(back.ClearFirst);
  ASSERT_EQ(back.Runs.size(), 1U);
  EXPECT_EQ(Text(back.Runs[0]), "game");
}

}  // namespace
