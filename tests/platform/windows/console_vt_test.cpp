// The renderer with the console's fixed strings, shown on a model of the Win32 console in its
// virtual-terminal mode: the sequences as the console documents them, with its wrap at the end
// of a line off (as the device sets it). Wine's console cannot show a whole screen of sequences,
// so this model is where the sequences path is checked frame by frame.
#include "platform/windows/console_vt.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen.hpp"
#include "support/scribble.hpp"

namespace {

// A grid of cells with a cursor, a scroll region and the colours in force. All of it lasts from
// one Feed to the next, so a frame that writes only its changes is checked on top of what earlier
// frames left. A sequence it does not know fails the test: when the renderer starts to use a new
// one, the model must learn it first.
class ConsoleModel {
 public:
  struct Cell {
    char32_t Glyph = U'?';  // never written
    // -1 is the console's default colour, which is not the same as black, 0. ExpectShows demands 0
    // behind each cell, so text drawn or erased before black is set fails.
    int Foreground = -1;
    int Background = -1;
  };

  // The scroll region starts as the whole window; its edges are inclusive and count from 0, so 25
  // rows give 0 to 24.
  ConsoleModel(int rows, int columns)
      : rows_(rows),
        columns_(columns),
        cells_(static_cast<std::size_t>(rows * columns)),
        bottom_(rows - 1) {}

  const Cell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
  }

  // Each call must get whole sequences and whole characters, since no half-read one is kept for
  // the next call. A failed ASSERT leaves only this function, so callers that go on have to check
  // for it.
  void Feed(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      if (bytes[at] == '\x1b') {
        ASSERT_LT(at + 1, bytes.size());
        ASSERT_EQ(bytes[at + 1], '[') << "only CSI sequences";
        at += 2;
        // -1 stands for a number left out, and there is at least one entry, so numbers[0] can be
        // read even for a bare "\x1b[S". "\x1b[;5H" gives -1 and 5.
        std::vector<int> numbers{-1};
        while (at < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[at])) != 0 || bytes[at] == ';')) {
          if (bytes[at] == ';') {
            numbers.push_back(-1);
          } else {
            // For "25" the entry goes from -1 to 2 and then to 25.
            numbers.back() = (numbers.back() < 0 ? 0 : numbers.back() * 10) + (bytes[at] - '0');
          }
          ++at;
        }
        ASSERT_LT(at, bytes.size());
        Sequence(bytes[at++], numbers);
        continue;
      }
      // One UTF-8 character.
      const auto lead = static_cast<unsigned char>(bytes[at]);
      const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // The shift keeps just the lead byte's own bits: for three bytes 0x3F >> 2 is 0x0F. The
      // bytes E2 95 94 give 2, then 0x95, then 0x2554, the double corner.
      char32_t glyph = length == 1 ? lead : lead & (0x3FU >> (length - 1));
      for (int i = 1; i < length; ++i) {
        glyph = (glyph << 6U) |
                (static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]) & 0x3FU);
      }
      at += static_cast<std::size_t>(length);
      // Carriage returns, line feeds and backspaces are refused here, so the cursor moves only by
      // sequences and by Put.
      ASSERT_GE(glyph, 32U) << "no control code is written";
      Put(glyph);
    }
  }

 private:
  // A number left out takes the default of its sequence; a written 0 stays 0.
  static int Or(int value, int fallback) { return value < 0 ? fallback : value; }

  Cell& CellAt(int row, int column) {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(column)];
  }
  Cell Blank() const { return {U' ', -1, background_}; }  // erased in the colour in force

  // In 80 columns a character put in column 79 leaves the cursor there, and the next one replaces
  // it.
  void Put(char32_t glyph) {
    CellAt(row_, column_) = {glyph, foreground_, background_};
    // Without the console's wrap, the last column is written over.
    if (column_ < columns_ - 1) ++column_;
  }

  // A bare "\x1b[m" arrives as -1 and counts as 0, the reset. Bright colours follow the eight
  // plain ones: 94 becomes 94 - 90 + 8 = 12. An unknown number fails the test but the rest are
  // still applied.
  void Sgr(const std::vector<int>& numbers) {
    for (const int raw : numbers) {
      const int n = Or(raw, 0);
      if (n == 0) {
        foreground_ = background_ = -1;
      } else if (n >= 30 && n <= 37) {
        foreground_ = n - 30;
      } else if (n >= 90 && n <= 97) {
        foreground_ = n - 90 + 8;
      } else if (n >= 40 && n <= 47) {
        background_ = n - 40;
      } else {
        ADD_FAILURE() << "SGR " << n;
      }
    }
  }

  // Rows are copied from the top down, so each is read before it is overwritten. Rows outside the
  // region stay as they are.
  void ScrollUp() {
    for (int row = top_; row < bottom_; ++row) {
      for (int column = 0; column < columns_; ++column)
        CellAt(row, column) = CellAt(row + 1, column);
    }
    for (int column = 0; column < columns_; ++column) CellAt(bottom_, column) = Blank();
  }

  void Sequence(char final, const std::vector<int>& numbers) {
    switch (final) {
      case 'H':
        // Sequences count from 1 and the model from 0: "\x1b[25;80H" goes to row 24, column 79.
        row_ = Or(numbers[0], 1) - 1;
        column_ = numbers.size() > 1 ? Or(numbers[1], 1) - 1 : 0;
        ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
        break;
      case 'J':
        // Only erasing from the cursor to the end is modelled, here and for K; another form fails
        // instead of passing as this one.
        ASSERT_EQ(Or(numbers[0], 0), 0);
        for (int cell = row_ * columns_ + column_; cell < rows_ * columns_; ++cell) {
          cells_[static_cast<std::size_t>(cell)] = Blank();
        }
        break;
      case 'K':
        ASSERT_EQ(Or(numbers[0], 0), 0);
        for (int column = column_; column < columns_; ++column) CellAt(row_, column) = Blank();
        break;
      case 'r':
        // "\x1b[1;24r" makes the region rows 0 to 23, and without numbers it is the whole window
        // again.
        top_ = Or(numbers[0], 1) - 1;
        bottom_ = numbers.size() > 1 ? Or(numbers[1], rows_) - 1 : rows_ - 1;
        row_ = column_ = 0;  // the console homes the cursor
        break;
      case 'S':
        // The contents move but the cursor stays where it was.
        for (int i = 0; i < Or(numbers[0], 1); ++i) ScrollUp();
        break;
      case 'm':
        Sgr(numbers);
        break;
      default:
        FAIL() << "a sequence the model does not know: " << final;
    }
  }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  int top_ = 0;
  int bottom_;
  int foreground_ = -1;
  int background_ = -1;
};

// The standard text colours by the console's numbers: its colour 1 is blue, SGR's 1 red.
constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Cells of the model below or to the right of the screen's own are not compared.
void ExpectShows(const ConsoleModel& model, const Screen& screen, int rows) {
  // A window with fewer rows than the screen shows a slice of it, whose first row depends on the
  // cursor; the model's row 0 is then screen row first.
  const int first = ScreenRenderer::FirstShownRow(rows, screen.CursorRow());
  for (int row = 0; row < std::min(rows, static_cast<int>(Screen::Rows)); ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      const Cell& cell = screen.At(first + row, column);
      const auto& shown = model.At(row, column);
      // Glyphs 0, 32 and 255 all look empty, so each must show as a plain space. Their text colour
      // cannot be seen and is not compared.
      const bool blank = cell.Glyph == 0 || cell.Glyph == ' ' || cell.Glyph == 255;
      ASSERT_EQ(shown.Glyph, blank ? U' ' : Cp437GlyphTable[cell.Glyph]) << row << "," << column;
      ASSERT_EQ(shown.Background, 0) << "on black at " << row << "," << column;
      if (!blank) {
        // Screen colour 14 is 11 in SGR's order, which the model reaches from "\x1b[93m" as 93 -
        // 90 + 8.
        ASSERT_EQ(shown.Foreground, kAnsi[cell.Colour & 15]) << row << "," << column;
      }
    }
  }
}

TEST(ConsoleVt, TheCapabilitiesAreTheConsolesSequences) {
  const TerminalCapabilities c = WindowsConsoleCapabilities();
  // The functions count from 0 and the sequences from 1.
  EXPECT_EQ(c.MoveTo(0, 0), "\x1b[1;1H");
  EXPECT_EQ(c.MoveTo(24, 79), "\x1b[25;80H");
  EXPECT_EQ(c.Foreground(0), "\x1b[30m");
  // Colour numbers here are already in SGR's order, where 4 is blue; from 8 up they use the bright
  // range, so 15 is 90 + 7.
  EXPECT_EQ(c.Foreground(4), "\x1b[34m");
  EXPECT_EQ(c.Foreground(15), "\x1b[97m");
  EXPECT_EQ(c.Background(0), "\x1b[40m");
  EXPECT_EQ(c.ScrollRegion(0, 23), "\x1b[1;24r");
  EXPECT_EQ(c.ScrollUp, "\x1b[S");
  EXPECT_EQ(c.Colours, 16);
}

// Frame after frame of random writing, scrolling and clearing, on windows of the sizes a
// console has: every cell shown as the screen holds it.
TEST(ConsoleVt, TheConsoleAlwaysShowsTheScreen) {
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{24, 80}, std::pair{30, 120}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    for (unsigned seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      // The generator gives the same numbers for the same seed everywhere, so the seed in a
      // failure's trace replays that run.
      std::mt19937 random(seed);
      // Model, renderer and screen start together and stay together for all 30 frames. A fresh
      // model in mid-run would lack what the renderer takes as already shown.
      ConsoleModel model(rows, columns);
      ScreenRenderer renderer(WindowsConsoleCapabilities());
      Screen screen;
      for (int frame = 0; frame < 30; ++frame) {
        Scribble(screen, random, static_cast<int>(random() % 200));
        model.Feed(renderer.Render(screen, rows, columns));
        ExpectShows(model, screen, rows);
        // An ASSERT in Feed or ExpectShows returns only from that function; without this line the
        // later frames would pile up failures after the first.
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(ConsoleVt, ATooSmallWindowShowsTheMessageAndThenTheScreenWhole) {
  Screen screen;
  screen.SetColour(14);
  screen.Put("Crisis");
  ConsoleModel small(20, 60);
  // One renderer serves both windows. The second model starts unwritten, so Render after the
  // message has to draw each cell and not just what changed; a cell left out would still show a
  // question mark.
  ScreenRenderer renderer(WindowsConsoleCapabilities());
  small.Feed(renderer.RenderTooSmall(20, 60));
  std::u32string first;
  for (int column = 0; column < 60; ++column) first.push_back(small.At(0, column).Glyph);
  EXPECT_EQ(first.substr(0, 11), U"Please make");
  ConsoleModel whole(25, 80);
  whole.Feed(renderer.Render(screen, 25, 80));
  ExpectShows(whole, screen, 25);
}

}  // namespace
