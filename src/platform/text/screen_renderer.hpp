#pragma once
// Turns the screen model into the bytes that bring a terminal up to date: only the cells
// that changed, the cursor moved only where it must, and a colour set only where it changes.
// Plain code with no terminal in it: the capabilities come in as strings, the bytes go out.
// It lives in the shared text room because two devices draw with it: the POSIX terminal (with
// terminfo's strings) and the Windows console in its virtual-terminal mode (with fixed ones).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/screen.hpp"

// What the terminal's description says about it, as the renderer needs it.
struct TerminalCapabilities {
  std::function<std::string(int row, int column)> MoveTo;  // counted from 0
  std::function<std::string(int colour)> Foreground;       // a colour of the terminal's own
  std::function<std::string(int colour)> Background;
  // Rows top to bottom scroll alone; empty when the terminal cannot.
  std::function<std::string(int top, int bottom)> ScrollRegion;
  std::string ClearScreen;  // the whole screen blank, in the background in force; cursor home
  std::string EraseLine;    // from the cursor to the end of its row; empty when none
  std::string EraseDown;    // from the cursor to the end of the screen; empty when none
  std::string PlainText;    // every attribute off
  std::string Bold;
  std::string ScrollUp;          // at the bottom row: everything up one row
  int Colours = 0;               // 256, 16, 8, or fewer (no colour)
  bool BackColourErase = false;  // clears and scrolls blank in the background in force
  bool WrapsAtOnce = false;      // writing the last column wraps at once (no pending wrap)
  bool Utf8 = true;              // glyphs as UTF-8; otherwise their ASCII stand-ins
};

class ScreenRenderer {
 public:
  explicit ScreenRenderer(TerminalCapabilities capabilities);

  // The bytes that show the screen on a terminal of rows x columns (at least 24 x 80).
  // An 80x24 terminal shows the 24 rows that hold the cursor.
  std::string Render(const Screen& screen, int rows, int columns);
  // The message for a terminal too small to show the screen.
  std::string RenderTooSmall(int rows, int columns);
  // That message's lines, wrapped at word ends to the columns and cut to the rows.
  static std::vector<std::string> TooSmallLines(int rows, int columns);
  // The terminal's content is unknown (resized, resumed, just started): the next Render
  // draws everything.
  void Forget() { known_ = false; }

  // The screen's first row shown on a terminal of that many rows, given the cursor's row.
  static int FirstShownRow(int terminalRows, int cursorRow);

 private:
  struct Shown {
    std::uint32_t Glyph = 0;  // 0: not known
    int Colour = -1;
    bool operator==(const Shown&) const = default;
  };

  static Shown Wanted(const Cell& cell);
  std::string Glyph(std::uint8_t byte) const;
  void SetColour(std::string& out, int colour);
  void MoveTo(std::string& out, int row, int column);
  void BlankEverything(std::string& out, int rows, int columns);
  void ScrollShown(std::string& out, const Screen& screen, int rows, int shownRows);
  void DrawCell(std::string& out, int terminalRow, int column, const Cell& cell, int rows,
                int columns);
  void FillGap(std::string& out, const Screen& screen, int row, int column);
  void DrawCells(std::string& out, const Screen& screen, int row, int from, int to, int rows,
                 int columns);
  bool CanErase() const;
  int FirstChange(const Screen& screen, int row, int column);
  void Cheaper(std::string& out, const std::function<void(std::string&)>& one,
               const std::function<void(std::string&)>& other);
  void EraseFrom(std::string& out, const Screen& screen, int row, int column, int lastRow,
                 const std::string& erase);
  void BlankRowEnd(std::string& out, const Screen& screen, int row, int column, int rows,
                   int columns);
  void BlankTheRest(std::string& out, const Screen& screen, int row, int column, int lastRow,
                    int rows, int columns);
  static int TextEnd(const Screen& screen, int row);
  Shown& ShownAt(int row, int column) {
    return shown_[static_cast<std::size_t>(row) * Screen::Columns +
                  static_cast<std::size_t>(column)];
  }

  TerminalCapabilities capabilities_;
  std::array<Shown, static_cast<std::size_t>(Screen::Columns* Screen::Rows)> shown_{};
  bool known_ = false;
  int firstRow_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  std::uint64_t scrolls_ = 0;  // the screen's scroll and clear counts when last rendered
  std::uint64_t clears_ = 0;
  int colour_ = -1;     // the colour in force on the terminal; -1 when unknown
  int cursorRow_ = -1;  // where the terminal's cursor is; -1 when unknown
  int cursorColumn_ = -1;
};
