// The cost model of the title screen: a minimal ncursesw program that draws the same picture
// in the same colours, writes the prompt and waits for a key. The whole-program measurements
// compare crisis against it.

#include <curses.h>

#include <array>
#include <clocale>

#include "campaign/title.hpp"
#include "console/cp437.hpp"

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  start_color();
  constexpr std::array<short, 16> kColours = {16,  19, 34, 37, 124, 127, 130, 248,
                                              240, 63, 83, 87, 203, 207, 227, 231};
  for (short colour = 0; colour < 16; ++colour) {
    init_pair(static_cast<short>(colour + 1), kColours[static_cast<std::size_t>(colour)], 16);
  }
  short pair = 1;
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    const int colour = ColourOfTitleCode(TitlePicture[2 * cell + 1]);
    if (colour >= 0) pair = static_cast<short>(colour + 1);
    const std::array<wchar_t, 2> glyph = {
        static_cast<wchar_t>(Cp437GlyphTable[TitlePicture[2 * cell]]), L'\0'};
    cchar_t character{};
    setcchar(&character, glyph.data(), A_NORMAL, pair, nullptr);
    mvadd_wch(static_cast<int>(cell / 80), static_cast<int>(cell % 80), &character);
  }
  mvaddstr(21, 0, "Press any key to continue");
  move(22, 0);
  refresh();
  getch();
  endwin();
}
