#pragma once
// The 80x25 text screen: the one truth of what is shown. Backends draw it; tests read it.

#include <array>
#include <cstdint>
#include <string>

struct Cell {
  std::uint8_t Glyph = ' ';  // a byte of code page 437
  std::uint8_t Colour = 7;   // foreground, 0 to 15; the background is always black
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  Screen() { Clear(); }

  // Every cell blank in the colour in force; the cursor to row 0, column 0.
  void Clear();
  void SetColour(std::uint8_t colour) { colour_ = static_cast<std::uint8_t>(colour & 15U); }
  // Draws one byte as its glyph at the cursor; writing into the last column wraps at once.
  void Put(std::uint8_t glyph);
  void Put(const std::string& text);
  // The cursor to column 0 of the next row, scrolling at the bottom.
  void NewLine();
  // Steps the cursor back one cell (to the end of the row above from column 0) and blanks it.
  void StepBack();

  const Cell& At(int row, int column) const;
  // A row's glyphs as bytes, trailing blanks kept; for tests and plain-text views.
  std::string RowText(int row) const;
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  std::uint8_t Colour() const { return colour_; }
  // Grows on every change, so a backend can tell whether to draw.
  std::uint64_t Version() const { return version_; }
  // How often the screen has scrolled and been cleared, so a backend can scroll what it
  // shows instead of drawing every row again.
  std::uint64_t Scrolls() const { return scrolls_; }
  std::uint64_t Clears() const { return clears_; }

 private:
  void ScrollUp();

  std::array<Cell, static_cast<std::size_t>(Columns* Rows)> cells_{};
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  std::uint8_t colour_ = 7;
  std::uint64_t version_ = 0;
  std::uint64_t scrolls_ = 0;
  std::uint64_t clears_ = 0;
};
