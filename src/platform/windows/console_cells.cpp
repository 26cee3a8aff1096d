/*
 * Works out which cells of the window have to change to match the screen model. Render compares
 * each shown row with shown_, its record of what the window holds, and returns runs counted from
 * the window's top-left cell. The record is updated at once, so the caller has to apply every
 * frame, in order.
 */
#include "platform/windows/console_cells.hpp"

#include <algorithm>

#include "console/cp437.hpp"
#include "platform/text/screen_renderer.hpp"

ConsoleCell ConsoleCells::CellOf(const Cell& cell) {
  const bool blank = cell.Glyph == 0 || cell.Glyph == ' ' || cell.Glyph == 255;
  const char16_t character = blank ? u' ' : static_cast<char16_t>(Cp437GlyphTable[cell.Glyph]);
  return {character, static_cast<std::uint16_t>(cell.Colour & 15)};
}

CellFrame ConsoleCells::Render(const Screen& screen, int rows, int columns) {
  CellFrame frame;
  const int firstRow = ScreenRenderer::FirstShownRow(rows, screen.CursorRow());
  const int shownRows = std::min(rows, static_cast<int>(Screen::Rows));
  // shown_ is indexed by screen row, so when the first shown row moves it no longer matches the
  // window. Default cells mirror the cleared window, and plain grey blanks then need no run.
  if (!known_ || firstRow != firstRow_ || rows != rows_ || columns != columns_) {
    frame.ClearFirst = true;
    shown_.fill(ConsoleCell{});
    known_ = true;
    firstRow_ = firstRow;
    rows_ = rows;
    columns_ = columns;
  }
  for (int row = firstRow; row < firstRow + shownRows; ++row) {
    std::array<ConsoleCell, Screen::Columns> wanted{};
    for (int column = 0; column < Screen::Columns; ++column) {
      wanted[static_cast<std::size_t>(column)] = CellOf(screen.At(row, column));
    }
    auto* shown = shown_.data() + static_cast<std::ptrdiff_t>(row) * Screen::Columns;
    int first = 0;
    while (first < Screen::Columns && shown[first] == wanted[static_cast<std::size_t>(first)]) {
      ++first;
    }
    if (first == Screen::Columns) continue;
    // No lower bound is needed, as the cell at first differs and stops the loop. Changes at
    // columns 10 and 14 give one run of five cells.
    int last = Screen::Columns - 1;
    while (shown[last] == wanted[static_cast<std::size_t>(last)]) --last;
    frame.Runs.push_back(
        {row - firstRow, first,
         std::vector<ConsoleCell>(wanted.begin() + first, wanted.begin() + last + 1)});
    std::copy(wanted.begin() + first, wanted.begin() + last + 1, shown + first);
  }
  frame.CursorRow = screen.CursorRow() - firstRow;
  frame.CursorColumn = screen.CursorColumn();
  return frame;
}

CellFrame ConsoleCells::RenderTooSmall(int rows, int columns) {
  // The message replaces the window's content without entering shown_, so the next Render has to
  // clear.
  known_ = false;
  CellFrame frame;
  frame.ClearFirst = true;
  int row = 0;
  for (const auto& line : ScreenRenderer::TooSmallLines(rows, columns)) {
    CellRun run{row++, 0, {}};
    for (const char c : line) run.Cells.push_back({static_cast<char16_t>(c), 7});
    frame.Runs.push_back(std::move(run));
  }
  return frame;
}
