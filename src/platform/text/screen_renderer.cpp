#include "platform/text/screen_renderer.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/cp437.hpp"

namespace {

// The standard text colours as palette entries of a 256-colour terminal, on black.
constexpr std::array<int, 16> kColours256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                             240, 63, 83, 87, 203, 207, 227, 231};
constexpr int kBlack256 = 16;
// The same colours as ANSI colours 0-15 (the text palette orders red and blue the other way).
constexpr std::array<int, 16> kColoursAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// A blank looks the same in every foreground colour.
constexpr int kAnyColour = -2;

bool IsBlank(std::uint8_t glyph) {
  return glyph == ' ' || glyph == 0 || glyph == 255;
}

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> wrapped;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      wrapped.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) wrapped.push_back(line);
  return wrapped;
}

}  // namespace

ScreenRenderer::ScreenRenderer(TerminalCapabilities capabilities)
    : capabilities_(std::move(capabilities)) {}

int ScreenRenderer::FirstShownRow(int terminalRows, int cursorRow) {
  return (terminalRows < Screen::Rows && cursorRow == Screen::Rows - 1) ? 1 : 0;
}

ScreenRenderer::Shown ScreenRenderer::Wanted(const Cell& cell) {
  if (IsBlank(cell.Glyph)) return {' ', kAnyColour};
  return {Cp437GlyphTable[cell.Glyph], cell.Colour & 15};
}

std::string ScreenRenderer::Glyph(std::uint8_t byte) const {
  std::string out;
  if (IsBlank(byte)) {
    out.push_back(' ');
  } else if (capabilities_.Utf8) {
    // Every byte is drawn as its glyph, so no byte of a name or a file acts as a control code.
    AppendGlyphAsUtf8(out, byte);
  } else {
    out.push_back(Cp437AsciiTable[byte]);
  }
  return out;
}

void ScreenRenderer::SetColour(std::string& out, int colour) {
  const auto& c = capabilities_;
  if (colour == colour_) return;
  const auto index = static_cast<std::size_t>(colour);
  if (c.Colours >= 16) {
    if (colour_ < 0) out += c.PlainText + c.Background(c.Colours >= 256 ? kBlack256 : 0);
    out += c.Foreground(c.Colours >= 256 ? kColours256[index] : kColoursAnsi[index]);
  } else {
    // Bright colours are bold; bold ends only with every attribute.
    const bool bright = colour >= 8;
    const bool wasBright = colour_ >= 8;
    if (colour_ < 0 || (wasBright && !bright)) {
      out += c.PlainText;
      if (c.Colours >= 8) out += c.Background(0);
    }
    if (bright && !(colour_ >= 0 && wasBright)) out += c.Bold;
    if (c.Colours >= 8) out += c.Foreground(kColoursAnsi[index] & 7);
  }
  colour_ = colour;
}

void ScreenRenderer::MoveTo(std::string& out, int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += capabilities_.MoveTo(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenRenderer::BlankEverything(std::string& out, int rows, int columns) {
  colour_ = -1;
  SetColour(out, 7);
  if (capabilities_.BackColourErase) {
    out += capabilities_.ClearScreen;
  } else {
    // The clear would leave the terminal's own background: blank every cell on black.
    for (int row = 0; row < rows; ++row) {
      out += capabilities_.MoveTo(row, 0);
      const bool lastRow = row == rows - 1;
      out.append(static_cast<std::size_t>(columns - (lastRow && capabilities_.WrapsAtOnce ? 1 : 0)),
                 ' ');
    }
  }
  cursorRow_ = -1;
  shown_.fill(Shown{' ', kAnyColour});
}

// What the terminal shows moves up with the screen's scrolls, so the rows that stay need no
// drawing: one scroll of the terminal instead of every row again.
void ScreenRenderer::ScrollShown(std::string& out, const Screen& screen, int rows, int shownRows) {
  const auto& c = capabilities_;
  const auto lines = screen.Scrolls() - scrolls_;
  if (lines == 0 || screen.Clears() != clears_ || c.ScrollUp.empty()) return;
  if (lines >= static_cast<std::uint64_t>(shownRows)) return;  // everything is new anyway
  const bool wholeTerminal = rows == shownRows;
  if (!wholeTerminal && !c.ScrollRegion) return;
  const int count = static_cast<int>(lines);
  SetColour(out, colour_ < 0 ? 7 : colour_);  // the rows scrolled in take the background
  if (!wholeTerminal) out += c.ScrollRegion(0, shownRows - 1);
  out += c.MoveTo(shownRows - 1, 0);
  for (int i = 0; i < count; ++i) out += c.ScrollUp;
  if (!wholeTerminal) out += c.ScrollRegion(0, rows - 1);
  cursorRow_ = -1;  // some terminals home the cursor when the region changes
  const auto first = static_cast<std::size_t>(firstRow_) * Screen::Columns;
  const auto shift = static_cast<std::size_t>(count) * Screen::Columns;
  const auto end = first + static_cast<std::size_t>(shownRows) * Screen::Columns;
  std::copy(shown_.begin() + static_cast<std::ptrdiff_t>(first + shift),
            shown_.begin() + static_cast<std::ptrdiff_t>(end),
            shown_.begin() + static_cast<std::ptrdiff_t>(first));
  // Without back-colour erase the new rows are in the terminal's own background: unknown.
  const Shown scrolledIn = c.BackColourErase ? Shown{' ', kAnyColour} : Shown{};
  std::fill(shown_.begin() + static_cast<std::ptrdiff_t>(end - shift),
            shown_.begin() + static_cast<std::ptrdiff_t>(end), scrolledIn);
}

// A short run of unchanged cells between the cursor and the next change is written again
// rather than jumped over: cheaper than moving the cursor, when it needs no colour change.
void ScreenRenderer::FillGap(std::string& out, const Screen& screen, int row, int column) {
  constexpr int kLongestGap = 6;
  const int terminalRow = row - firstRow_;
  if (colour_ < 0 || cursorRow_ != terminalRow || cursorColumn_ >= column ||
      column - cursorColumn_ > kLongestGap) {
    return;
  }
  bool allBlank = true;
  for (int gap = cursorColumn_; gap < column; ++gap) {
    const Cell& cell = screen.At(row, gap);
    if (!IsBlank(cell.Glyph) && (cell.Colour & 15) != colour_) return;
    allBlank = allBlank && IsBlank(cell.Glyph);
  }
  // Blanks written in the colour of the text they lead into, as the screen holds them.
  const Cell& next = screen.At(row, column);
  if (allBlank && !IsBlank(next.Glyph) &&
      (screen.At(row, column - 1).Colour & 15) == (next.Colour & 15)) {
    SetColour(out, next.Colour & 15);
  }
  for (int gap = cursorColumn_; gap < column; ++gap) {
    out += Glyph(screen.At(row, gap).Glyph);
    ShownAt(row, gap) = Wanted(screen.At(row, gap));
  }
  cursorColumn_ = column;
}

void ScreenRenderer::DrawCell(std::string& out, int terminalRow, int column, const Cell& cell,
                              int rows, int columns) {
  // A terminal that wraps at once would scroll on its last cell: that one stays blank.
  if (capabilities_.WrapsAtOnce && terminalRow == rows - 1 && column == columns - 1) return;
  MoveTo(out, terminalRow, column);
  if (IsBlank(cell.Glyph)) {
    if (colour_ < 0) SetColour(out, cell.Colour & 15);
  } else {
    SetColour(out, cell.Colour & 15);
  }
  out += Glyph(cell.Glyph);
  // After the last column the cursor waits to wrap; where it stands is not known.
  if (++cursorColumn_ >= columns) cursorRow_ = -1;
}

void ScreenRenderer::DrawCells(std::string& out, const Screen& screen, int row, int from, int to,
                               int rows, int columns) {
  for (int column = from; column < to; ++column) {
    const Shown wanted = Wanted(screen.At(row, column));
    if (ShownAt(row, column) == wanted) continue;
    FillGap(out, screen, row, column);
    DrawCell(out, row - firstRow_, column, screen.At(row, column), rows, columns);
    ShownAt(row, column) = wanted;
  }
}

// Erased cells are black only where the terminal erases in the background in force, which the
// colours leave black; without colours any background will do.
bool ScreenRenderer::CanErase() const {
  return !capabilities_.EraseLine.empty() &&
         (capabilities_.BackColourErase || capabilities_.Colours < 8);
}

int ScreenRenderer::FirstChange(const Screen& screen, int row, int column) {
  for (; column < Screen::Columns; ++column) {
    if (ShownAt(row, column) != Wanted(screen.At(row, column))) break;
  }
  return column;
}

// Whichever of two ways to send the same change is the shorter: both are tried from the
// same cursor and colour, and the terminal ends up as the chosen way leaves it. Both ways
// leave the same cells shown, so the second need not start from the first one's cells.
void ScreenRenderer::Cheaper(std::string& out, const std::function<void(std::string&)>& one,
                             const std::function<void(std::string&)>& other) {
  const int colour = colour_;
  const int row = cursorRow_;
  const int column = cursorColumn_;
  std::string first;
  one(first);
  const int firstColour = colour_;
  const int firstRow = cursorRow_;
  const int firstColumn = cursorColumn_;
  colour_ = colour;
  cursorRow_ = row;
  cursorColumn_ = column;
  std::string second;
  other(second);
  if (first.size() <= second.size()) {
    out += first;
    colour_ = firstColour;
    cursorRow_ = firstRow;
    cursorColumn_ = firstColumn;
  } else {
    out += second;
  }
}

// The terminal's erase from a cell to the end of its row (or of the screen, to the last shown
// row), in black.
void ScreenRenderer::EraseFrom(std::string& out, const Screen& screen, int row, int column,
                               int lastRow, const std::string& erase) {
  if (colour_ < 0) SetColour(out, 7);
  FillGap(out, screen, row, column);
  MoveTo(out, row - firstRow_, column);
  out += erase;
  for (int r = row; r <= lastRow; ++r) {
    for (int c = r == row ? column : 0; c < Screen::Columns; ++c) ShownAt(r, c) = {' ', kAnyColour};
  }
}

// The row is blank on the new screen from that column on.
void ScreenRenderer::BlankRowEnd(std::string& out, const Screen& screen, int row, int column,
                                 int rows, int columns) {
  const int first = FirstChange(screen, row, column);
  if (first == Screen::Columns) return;
  const auto spaces = [&](std::string& o) {
    DrawCells(o, screen, row, first, Screen::Columns, rows, columns);
  };
  if (!CanErase()) {
    spaces(out);
    return;
  }
  Cheaper(out, spaces,
          [&](std::string& o) { EraseFrom(o, screen, row, first, row, capabilities_.EraseLine); });
}

// Everything from that cell to the last shown row is blank on the new screen: blanked row by
// row, or with one erase to the end of the screen, or with a clear when the whole screen is.
void ScreenRenderer::BlankTheRest(std::string& out, const Screen& screen, int row, int column,
                                  int lastRow, int rows, int columns) {
  int firstRow = row;
  int first = FirstChange(screen, row, column);
  while (first == Screen::Columns && firstRow < lastRow) first = FirstChange(screen, ++firstRow, 0);
  if (first == Screen::Columns) return;
  const auto byRow = [&](std::string& o) {
    for (int r = firstRow; r <= lastRow; ++r)
      BlankRowEnd(o, screen, r, r == firstRow ? first : 0, rows, columns);
  };
  if (capabilities_.EraseDown.empty()) {
    byRow(out);
    return;
  }
  const auto eraseDown = [&](std::string& o) {
    EraseFrom(o, screen, firstRow, first, lastRow, capabilities_.EraseDown);
  };
  const bool wholeScreen = firstRow == firstRow_ && first == 0;
  if (!wholeScreen || capabilities_.ClearScreen.empty()) {
    Cheaper(out, byRow, eraseDown);
    return;
  }
  const auto clear = [&](std::string& o) {
    if (colour_ < 0) SetColour(o, 7);
    o += capabilities_.ClearScreen;
    cursorRow_ = 0;
    cursorColumn_ = 0;
    shown_.fill(Shown{' ', kAnyColour});
  };
  Cheaper(out, byRow, [&](std::string& o) { Cheaper(o, eraseDown, clear); });
}

// The text row's glyphs end one cell after its last glyph that is not blank.
int ScreenRenderer::TextEnd(const Screen& screen, int row) {
  int end = Screen::Columns;
  while (end > 0 && IsBlank(screen.At(row, end - 1).Glyph)) --end;
  return end;
}

std::string ScreenRenderer::Render(const Screen& screen, int rows, int columns) {
  std::string out;
  const int firstRow = FirstShownRow(rows, screen.CursorRow());
  const int shownRows = std::min(rows, static_cast<int>(Screen::Rows));
  if (!known_ || firstRow != firstRow_ || rows != rows_ || columns != columns_) {
    BlankEverything(out, rows, columns);
    known_ = true;
  } else {
    ScrollShown(out, screen, rows, shownRows);
  }
  firstRow_ = firstRow;
  rows_ = rows;
  columns_ = columns;
  scrolls_ = screen.Scrolls();
  clears_ = screen.Clears();
  const int lastRow = firstRow + shownRows - 1;
  int lastTextRow = lastRow;
  while (lastTextRow >= firstRow && TextEnd(screen, lastTextRow) == 0) --lastTextRow;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int end = TextEnd(screen, row);
    DrawCells(out, screen, row, 0, end, rows, columns);
    if (row >= lastTextRow && CanErase()) {
      BlankTheRest(out, screen, row, end, lastRow, rows, columns);
      break;
    }
    BlankRowEnd(out, screen, row, end, rows, columns);
  }
  FillGap(out, screen, screen.CursorRow(), screen.CursorColumn());
  MoveTo(out, screen.CursorRow() - firstRow, screen.CursorColumn());
  return out;
}

std::vector<std::string> ScreenRenderer::TooSmallLines(int rows, int columns) {
  const std::string message =
      "Please make the terminal at least 80 columns by 24 lines; 25 lines show the whole "
      "screen. It is now " +
      std::to_string(columns) + " by " + std::to_string(rows) + ". Press Ctrl-C to quit.";
  std::vector<std::string> lines;
  for (const auto& line : WrapWords(message, std::max(columns, 1))) {
    if (static_cast<int>(lines.size()) >= rows) break;
    lines.push_back(line.substr(0, static_cast<std::size_t>(std::max(columns, 0))));
  }
  return lines;
}

std::string ScreenRenderer::RenderTooSmall(int rows, int columns) {
  known_ = false;
  std::string out = capabilities_.PlainText + capabilities_.ClearScreen;
  colour_ = -1;
  int row = 0;
  for (const auto& line : TooSmallLines(rows, columns))
    out += capabilities_.MoveTo(row++, 0) + line;
  out += capabilities_.MoveTo(0, 0);
  cursorRow_ = 0;
  cursorColumn_ = 0;
  return out;
}
