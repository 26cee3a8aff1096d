/*
 * Keeps the cells in one row-by-row array and moves a cursor through it, wrapping and scrolling as
 * text arrives. Changes raise the version counter, and clears and scrolls have counters of their
 * own.
 */
#include "console/screen.hpp"

#include <algorithm>

namespace {
// No bounds check: row must be 0 to 24 and column 0 to 79.
std::size_t IndexOf(int row, int column) {
  return static_cast<std::size_t>(row) * Screen::Columns + static_cast<std::size_t>(column);
}
}  // namespace

void Screen::Clear() {
  cells_.fill(Cell{' ', colour_});
  cursorRow_ = 0;
  cursorColumn_ = 0;
  ++clears_;
  ++version_;
}

void Screen::Put(std::uint8_t glyph) {
  cells_[IndexOf(cursorRow_, cursorColumn_)] = Cell{glyph, colour_};
  ++version_;
  // Wrapping at once keeps the cursor inside the grid, so a byte put in the bottom-right cell
  // scrolls the screen.
  if (++cursorColumn_ == Columns) NewLine();
}

void Screen::Put(const std::string& text) {
  for (const char c : text) Put(static_cast<std::uint8_t>(c));
}

void Screen::NewLine() {
  cursorColumn_ = 0;
  if (cursorRow_ == Rows - 1) {
    ScrollUp();
  } else {
    ++cursorRow_;
  }
  ++version_;
}

void Screen::StepBack() {
  if (cursorColumn_ > 0) {
    --cursorColumn_;
  } else if (cursorRow_ > 0) {
    --cursorRow_;
    cursorColumn_ = Columns - 1;
  } else {
    // At the top-left corner there is nothing to erase, and the version stays as it was.
    return;
  }
  cells_[IndexOf(cursorRow_, cursorColumn_)] = Cell{' ', colour_};
  ++version_;
}

void Screen::ScrollUp() {
  // Copying forwards is right for this overlap, since each row moves to a lower place. The version
  // is left to NewLine, the caller.
  std::copy(cells_.begin() + Columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - Columns, cells_.end(), Cell{' ', colour_});
  ++scrolls_;
}

const Cell& Screen::At(int row, int column) const {
  return cells_[IndexOf(row, column)];
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(Columns);
  for (int column = 0; column < Columns; ++column)
    text.push_back(static_cast<char>(At(row, column).Glyph));
  return text;
}
