/*
 * Checks how the screen's cursor, cells and colour behave at the edges of its 80 by 25 grid. Text
 * goes in through Put and NewLine, and the tests read back trimmed rows, single cells and the
 * cursor. Rows and columns count from zero, so the last cell is row 24, column 79.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_console.hpp"

namespace {

TEST(Screen, WritingIntoTheLastColumnWrapsAtOnce) {
  Screen screen;
  screen.Put(std::string(79, 'a'));
  EXPECT_EQ(screen.CursorColumn(), 79);
  screen.Put('b');
  EXPECT_EQ(screen.At(0, 79).Glyph, 'b');
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST(Screen, ALineEndAfterAFullRowLeavesAnEmptyRow) {
  Screen screen;
  screen.Put(std::string(80, 'x'));
  // The 80th character has already moved the cursor to row 1, so this line end moves it on to row
  // 2.
  screen.NewLine();
  screen.Put('y');
  EXPECT_EQ(RowTrimmed(screen, 0), std::string(80, 'x'));
  EXPECT_EQ(RowTrimmed(screen, 1), "");
  EXPECT_EQ(RowTrimmed(screen, 2), "y");
}

TEST(Screen, MovingBelowTheLastRowScrollsUpOneBlankRow) {
  Screen screen;
  for (int row = 0; row < Screen::Rows; ++row) {
    screen.Put("row " + std::to_string(row));
    // No line end follows the last row, as it would scroll before the step under test.
    if (row + 1 < Screen::Rows) screen.NewLine();
  }
  // Set before the scroll, because the new blank row takes the colour in force.
  screen.SetColour(4);
  screen.NewLine();
  EXPECT_EQ(RowTrimmed(screen, 0), "row 1");
  EXPECT_EQ(RowTrimmed(screen, 23), "row 24");
  EXPECT_EQ(RowTrimmed(screen, 24), "");
  EXPECT_EQ(screen.At(24, 0).Colour, 4);
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST(Screen, WritingTheBottomRightCellScrolls) {
  Screen screen;
  for (int row = 0; row < Screen::Rows - 1; ++row) screen.NewLine();
  screen.Put(std::string(80, 'z'));
  EXPECT_EQ(RowTrimmed(screen, 23), std::string(80, 'z'));
  EXPECT_EQ(RowTrimmed(screen, 24), "");
  EXPECT_EQ(screen.CursorRow(), 24);
}

TEST(Screen, ClearBlanksEveryCellInTheColourInForce) {
  Screen screen;
  screen.Put("hello");
  screen.SetColour(12);
  screen.Clear();
  for (int row = 0; row < Screen::Rows; ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      ASSERT_EQ(screen.At(row, column), (Cell{' ', 12}));
    }
  }
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST(Screen, StepBackFromColumnOneGoesToTheEndOfTheRowAbove) {
  Screen screen;
  // 80 characters fill row 0 and the last leaves the cursor at row 1, column 1. The first step
  // back blanks row 1, column 0; the second crosses to row 0, column 79.
  screen.Put(std::string(81, 'q'));
  screen.StepBack();
  screen.StepBack();
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 79);
  EXPECT_EQ(screen.At(0, 79).Glyph, ' ');
  EXPECT_EQ(screen.At(1, 0).Glyph, ' ');
}

}  // namespace
