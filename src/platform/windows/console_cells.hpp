#pragma once
// The screen model as the console API's cells, for consoles that take no virtual-terminal
// sequences (before Windows 10, or with the legacy console chosen): each shown row is compared
// with what the window already shows, and only the stretch that changed is written, a glyph as
// its Unicode character (code page 437's, 0 and 255 as blanks) and its colour as the console's
// attribute (the text colours are the console's own sixteen, on black). Plain code: the device
// writes the runs with WriteConsoleOutputW, tests read them directly.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.hpp"

struct ConsoleCell {
  char16_t Character = u' ';
  std::uint16_t Attributes = 7;
  bool operator==(const ConsoleCell&) const = default;
};

// Cells to write on one row of the window, from a column on.
struct CellRun {
  int Row = 0;
  int Column = 0;
  std::vector<ConsoleCell> Cells;
};

// One update of the window, counted from its top-left cell.
struct CellFrame {
  bool ClearFirst = false;  // the whole window blank in light grey on black, then the runs
  std::vector<CellRun> Runs;
  int CursorRow = 0;
  int CursorColumn = 0;
};

class ConsoleCells {
 public:
  // The cells that bring a window of rows x columns (at least 24 x 80) up to the screen; an
  // 80x24 window shows the 24 rows that hold the cursor, as the terminal does.
  CellFrame Render(const Screen& screen, int rows, int columns);
  // The message for a window too small to show the screen.
  CellFrame RenderTooSmall(int rows, int columns);
  // The window's content is unknown: the next Render clears and draws everything.
  void Forget() { known_ = false; }

  // A screen cell as the console shows it.
  static ConsoleCell CellOf(const Cell& cell);

 private:
  std::array<ConsoleCell, static_cast<std::size_t>(Screen::Columns* Screen::Rows)> shown_{};
  bool known_ = false;
  int firstRow_ = 0;
  int rows_ = 0;
  int columns_ = 0;
};
