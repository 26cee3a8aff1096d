/*
 * Plays the renderer's byte strings into a small terminal emulator and compares its cells with the
 * screen, and bounds their length where little has changed. FakeCapabilities supplies made-up
 * control strings that FakeTerminal has to understand, so the two must be changed together. In the
 * random test one renderer and one terminal live through many frames, because Render sends what
 * differs from the frame before and an error can show up later. ExpectShows does the comparison,
 * with colours and boldness as far as the terminal in question has them.
 */
#include "platform/text/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "support/scribble.hpp"

namespace {

// A terminal for the test: it understands the made-up control strings of the capabilities
// below and keeps every cell's character, colours and boldness, like a real one would.
struct FakeTerminal {
  struct Cell {
    char32_t Glyph = U'?';  // never written
    int Foreground = -1;
    int Background = -1;  // -1: the terminal's own
    bool Bold = false;
  };

  FakeTerminal(int rows, int columns, bool backColourErase, bool wrapsAtOnce)
      : Rows(rows),
        Columns(columns),
        Bce(backColourErase),
        WrapsAtOnce(wrapsAtOnce),
        Cells(static_cast<std::size_t>(rows * columns)),
        Bottom(rows - 1) {}

  int Rows, Columns;
  bool Bce, WrapsAtOnce;
  std::vector<Cell> Cells;
  // Top and Bottom are the scroll region, both inclusive and counted from 0; at first it is the
  // whole screen.
  int Row = 0, Column = 0, Top = 0, Bottom;
  // Set when a glyph fills the last column of a terminal that wraps late: the cursor stays on that
  // column, and the next glyph goes to the row below.
  bool PendingWrap = false;
  int Foreground = -1, Background = -1;
  bool Bold = false;

  Cell& At(int row, int column) {
    return Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                 static_cast<std::size_t>(column)];
  }
  Cell Blank() const { return {U' ', -1, Bce ? Background : -1, false}; }

  // Scrolls only with the cursor on the region's bottom row, and then only the rows of the region
  // move. Below the region the cursor stops at the last row. The column is kept, as a bare line
  // feed has no carriage return.
  void LineFeed() {
    if (Row == Bottom) {
      for (int row = Top; row < Bottom; ++row) {
        for (int column = 0; column < Columns; ++column) At(row, column) = At(row + 1, column);
      }
      for (int column = 0; column < Columns; ++column) At(Bottom, column) = Blank();
    } else if (Row < Rows - 1) {
      ++Row;
    }
  }

  void Put(char32_t glyph) {
    if (PendingWrap) {
      PendingWrap = false;
      Column = 0;
      LineFeed();
    }
    At(Row, Column) = {glyph, Foreground, Background, Bold};
    if (Column < Columns - 1) {
      ++Column;
    } else if (WrapsAtOnce) {
      // With the cursor on the region's bottom row this scrolls, so a glyph put in the screen's
      // last cell shifts the rows above it.
      Column = 0;
      LineFeed();
    } else {
      PendingWrap = true;
    }
  }

  // Numbers of a sequence such as "\x1b[12;4H", from after the "[".
  static std::vector<int> Numbers(const std::string& text, std::size_t& at) {
    // Starts with a 0, so a missing number reads as 0: "12;4" gives 12 and 4, and no digits at all
    // give a single 0. Stops with at on the letter that ends the sequence.
    std::vector<int> numbers{0};
    while (at < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[at])) != 0 || text[at] == ';')) {
      if (text[at] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (text[at] - '0');
      }
      ++at;
    }
    return numbers;
  }

  void Feed(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1b) {
        at += 2;  // ESC [
        const char kind = bytes[at];
        // A colour has its letter before the number, as in \x1b[F124m, so the digits start one
        // byte later than in the other sequences.
        if (kind == 'F' || kind == 'B') {
          ++at;
          const int colour = Numbers(bytes, at)[0];
          (kind == 'F' ? Foreground : Background) = colour;
        } else {
          const auto numbers = Numbers(bytes, at);
          const char final = bytes[at];
          if (final == 'H') {
            // Rows and columns count from 0 here, where real terminals of the ANSI kind count from
            // 1.
            Row = numbers[0];
            Column = numbers.size() > 1 ? numbers[1] : 0;
            PendingWrap = false;
          } else if (final == 'J' || final == 'K') {
            // Erased cells take the background in force only with back-colour erase.
            const std::size_t from =
                numbers[0] == 2
                    ? 0
                    : static_cast<std::size_t>(Row * Columns + std::min(Column, Columns - 1));
            // One past the last cell to erase: with the cursor in row 2 of 80 columns, K ends
            // before cell 240, the first of row 3.
            const std::size_t to =
                final == 'J' ? Cells.size() : static_cast<std::size_t>((Row + 1) * Columns);
            for (std::size_t cell = from; cell < to; ++cell) Cells[cell] = Blank();
            PendingWrap = false;
          } else if (final == 'r') {
            Top = numbers[0];
            Bottom = numbers[1];
            // Setting a region also sends the cursor home, as real terminals do, so a renderer
            // that counted on the old position would be caught.
            Row = Column = 0;
            PendingWrap = false;
          } else if (final == 'm') {
            if (numbers[0] == 0) {
              Foreground = Background = -1;
              Bold = false;
            } else {
              Bold = true;
            }
          }
        }
        ++at;
      } else if (byte == '\n') {
        // Dropped first, or the next glyph would move down a second time.
        PendingWrap = false;
        LineFeed();
        ++at;
      } else {
        // UTF-8 of at most three bytes: every glyph of code page 437 fits.
        char32_t glyph = byte;
        std::size_t length = 1;
        if (byte >= 0xE0) {
          glyph = byte & 0x0FU;
          length = 3;
        } else if (byte >= 0xC0) {
          glyph = byte & 0x1FU;
          length = 2;
        }
        // Each further byte adds six bits: E2 94 80 starts as 2, becomes 0x94 and then 0x2500, a
        // horizontal line.
        for (std::size_t i = 1; i < length; ++i) {
          glyph = (glyph << 6U) | (static_cast<unsigned char>(bytes[at + i]) & 0x3FU);
        }
        Put(glyph);
        at += length;
      }
    }
  }
};

TerminalCapabilities FakeCapabilities(int colours, bool bce, bool wrapsAtOnce, bool scrollRegion,
                                      bool erase = true) {
  TerminalCapabilities c;
  c.MoveTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  };
  c.Foreground = [](int colour) { return "\x1b[F" + std::to_string(colour) + "m"; };
  c.Background = [](int colour) { return "\x1b[B" + std::to_string(colour) + "m"; };
  if (scrollRegion) {
    c.ScrollRegion = [](int top, int bottom) {
      return "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
    };
  }
  c.ClearScreen = "\x1b[H\x1b[2J";
  if (erase) {
    c.EraseLine = "\x1b[K";
    c.EraseDown = "\x1b[J";
  }
  c.PlainText = "\x1b[0m";
  c.Bold = "\x1b[1m";
  // Scrolls only when sent on the bottom row of the region; elsewhere LineFeed just moves the
  // cursor.
  c.ScrollUp = "\n";
  c.Colours = colours;
  c.BackColourErase = bce;
  c.WrapsAtOnce = wrapsAtOnce;
  return c;
}

// Palette index of each of the 16 text colours on a 256-colour terminal: colour 4 is 124, and
// black is 16 rather than 0.
constexpr std::array<int, 16> k256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                      240, 63, 83, 87, 203, 207, 227, 231};
// PC colours have blue as 1 and red as 4, ANSI the reverse, so those two bits change places: 3
// becomes 6 and 12 becomes 9.
constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct TerminalSetup {
  const char* Name;
  int Rows, Columns, Colours;
  bool Bce, WrapsAtOnce, ScrollRegion;
  bool Erase = true;  // the terminal can erase to the end of a row and of the screen
};

// Every shown cell as the screen holds it: the glyph, on black, and the text colour as this
// terminal shows it (blanks look alike in every colour); the cursor where the screen's is.
void ExpectShows(FakeTerminal& terminal, const Screen& screen, const TerminalSetup& setup) {
  // A terminal of 24 rows cannot hold the screen's 25, so its rows may be shifted by this much
  // against the screen's.
  const int first = ScreenRenderer::FirstShownRow(setup.Rows, screen.CursorRow());
  const int black = setup.Colours >= 256 ? 16 : 0;
  for (int row = 0; row < setup.Rows; ++row) {
    for (int column = 0; column < setup.Columns; ++column) {
      // A glyph here would scroll a terminal that wraps at once, so what the cell holds is left
      // open.
      if (setup.WrapsAtOnce && row == setup.Rows - 1 && column == setup.Columns - 1) continue;
      const auto& shown = terminal.At(row, column);
      const int model = row + first;
      const bool inside = model < Screen::Rows && column < Screen::Columns;
      const Cell cell = inside ? screen.At(model, column) : Cell{' ', 7};
      const bool blank = cell.Glyph == ' ' || cell.Glyph == 0 || cell.Glyph == 255;
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
      // A cell the renderer should have blanked but did not touch still holds '?' and fails here.
      ASSERT_EQ(shown.Glyph, blank ? U' ' : Cp437GlyphTable[cell.Glyph]);
      if (setup.Colours >= 8) {
        ASSERT_EQ(shown.Background, black);
      }
      if (blank) continue;
      if (setup.Colours >= 16) {
        ASSERT_EQ(shown.Foreground, setup.Colours >= 256 ? k256[cell.Colour] : kAnsi[cell.Colour]);
      } else {
        ASSERT_EQ(shown.Bold, cell.Colour >= 8);
        if (setup.Colours >= 8) {
          // With 8 colours the brightness is in the boldness alone: colour 12 is ANSI 9, so 1 with
          // bold.
          ASSERT_EQ(shown.Foreground, kAnsi[cell.Colour] & 7);
        }
      }
    }
  }
  EXPECT_EQ(terminal.Row, screen.CursorRow() - first);
  EXPECT_EQ(terminal.Column, screen.CursorColumn());
}

TEST(ScreenRenderer, TheTerminalAlwaysShowsTheScreen) {
  const std::vector<TerminalSetup> setups = {
      {"80x25, 256 colours", 25, 80, 256, true, false, true},
      {"80x24 follows the cursor", 24, 80, 256, true, false, true},
      {"larger terminal", 30, 100, 256, true, false, true},
      {"larger, no scroll region", 30, 100, 256, true, false, false},
      {"16 colours", 25, 80, 16, true, false, true},
      {"8 colours, bright as bold", 25, 80, 8, true, false, true},
      {"no colours", 25, 80, 0, true, false, true},
      {"no back-colour erase", 25, 80, 256, false, false, true},
      {"wraps at once", 25, 80, 256, true, true, true},
      {"80x24, no back-colour erase", 24, 80, 16, false, false, false},
      {"no colours, no back-colour erase", 25, 80, 0, false, false, true},
      {"no erase", 25, 80, 256, true, false, true, false},
      {"80x24, wraps at once, no erase", 24, 80, 8, true, true, false, false},
  };
  for (const auto& setup : setups) {
    SCOPED_TRACE(setup.Name);
    for (unsigned seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      // A fixed seed brings the same frames in each run, so a failure can be repeated from its
      // trace.
      std::mt19937 random(seed);
      FakeTerminal terminal(setup.Rows, setup.Columns, setup.Bce, setup.WrapsAtOnce);
      ScreenRenderer renderer(FakeCapabilities(setup.Colours, setup.Bce, setup.WrapsAtOnce,
                                               setup.ScrollRegion, setup.Erase));
      Screen screen;
      for (int frame = 0; frame < 30; ++frame) {
        Scribble(screen, random, static_cast<int>(random() % 200));
        terminal.Feed(renderer.Render(screen, setup.Rows, setup.Columns));
        ExpectShows(terminal, screen, setup);
        // An ASSERT in ExpectShows leaves only that function, so the loops have to be ended here.
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(ScreenRenderer, ACharacterTypedInTheColourInForceCostsTheCharacterAlone) {
  ScreenRenderer renderer(FakeCapabilities(256, true, false, true));
  Screen screen;
  screen.SetColour(7);
  screen.Put("This mission is");
  (void)renderer.Render(screen, 25, 80);
  // Colour and cursor are already right on the terminal, so no control string may come with the
  // character.
  for (const char c : std::string(" TOP")) {
    screen.Put(static_cast<std::uint8_t>(c));
    EXPECT_EQ(renderer.Render(screen, 25, 80), std::string(1, c));
  }
  screen.SetColour(4);
  screen.Put('!');
  EXPECT_EQ(renderer.Render(screen, 25, 80), "\x1b[F124m!");
  EXPECT_EQ(renderer.Render(screen, 25, 80), "");  // nothing changed, nothing sent
}

TEST(ScreenRenderer, AScrolledScreenScrollsTheTerminalAndDrawsOnlyTheNewRow) {
  ScreenRenderer renderer(FakeCapabilities(256, true, false, true));
  Screen screen;
  for (int row = 0; row < Screen::Rows; ++row) {
    screen.Put("line " + std::to_string(row) + std::string(60, '='));
    if (row + 1 < Screen::Rows) screen.NewLine();
  }
  (void)renderer.Render(screen, 25, 80);
  screen.NewLine();
  screen.Put("the new line");
  const std::string bytes = renderer.Render(screen, 25, 80);
  // Beside the 12 characters of text this leaves at most 27 bytes for control strings, while a
  // single old row has 66 or more.
  EXPECT_LT(bytes.size(), 40U) << bytes;
  EXPECT_NE(bytes.find("the new line"), std::string::npos);
}

TEST(ScreenRenderer, OldTextIsBlankedWithTheTerminalsEraseWhereThatIsShorter) {
  struct Case {
    const char* Name;
    int FilledRows, FilledColumns;  // the old screen: rows of that much text
    std::string Now;                // the text on the new screen's first row after a clear
    std::size_t MostBytes;
  };
  const std::vector<Case> cases = {
      {"a full screen, then one short line", 25, 79, "short", 20},
      {"half a screen, then a long line", 12, 60, std::string(50, 'y'), 70},
      {"a full screen, then nothing", 25, 79, "", 12},
  };
  // Has to describe the terminal built below, as ExpectShows picks the expected colours from it.
  const TerminalSetup setup{"80x25", 25, 80, 256, true, false, true};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Name);
    FakeTerminal terminal(25, 80, true, false);
    ScreenRenderer renderer(FakeCapabilities(256, true, false, true));
    Screen screen;
    for (int row = 0; row < test.FilledRows; ++row) {
      screen.Put(std::string(static_cast<std::size_t>(test.FilledColumns), 'x'));
      if (row + 1 < test.FilledRows) screen.NewLine();
    }
    terminal.Feed(renderer.Render(screen, 25, 80));
    screen.Clear();
    screen.Put(test.Now);
    const std::string bytes = renderer.Render(screen, 25, 80);
    EXPECT_LE(bytes.size(), test.MostBytes) << bytes;
    terminal.Feed(bytes);
    ExpectShows(terminal, screen, setup);
  }
}

TEST(ScreenRenderer, TooSmallShowsTheSizeAndHowToQuit) {
  ScreenRenderer renderer(FakeCapabilities(256, true, false, true));
  FakeTerminal terminal(20, 60, true, false);
  terminal.Feed(renderer.RenderTooSmall(20, 60));
  std::string text;
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 60; ++column) {
      const char32_t glyph = terminal.At(row, column).Glyph;
      text.push_back(glyph < 128 ? static_cast<char>(glyph) : '?');
    }
  }
  EXPECT_NE(text.find("at least 80 columns by 24 lines"), std::string::npos) << text;
  EXPECT_NE(text.find("It is now 60 by 20."), std::string::npos) << text;
  EXPECT_NE(text.find("Ctrl-C"), std::string::npos) << text;
}

}  // namespace
