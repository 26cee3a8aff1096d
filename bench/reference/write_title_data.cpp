// Writes the title picture as a C header for the escape-sequence reference program: each shown
// cell's glyph (a Unicode code point) and colour (0 to 15), resolved as the game resolves them,
// so the reference needs neither the game's code nor the C++ runtime.

#include <cstdio>

#include "campaign/title.hpp"
#include "console/cp437.hpp"

int main() {
  std::printf("/* Made by write_title_data from the game's title picture. */\n");
  std::printf("#define TITLE_SHOWN_CELLS %zu\n", TitleShownCells);
  std::printf("static const unsigned short TitleGlyphs[TITLE_SHOWN_CELLS] = {");
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    std::printf("%s%u", cell % 16 == 0 ? "\n " : " ",
                static_cast<unsigned>(Cp437GlyphTable[TitlePicture[2 * cell]]));
    if (cell + 1 < TitleShownCells) std::printf(",");
  }
  std::printf("};\nstatic const unsigned char TitleColours[TITLE_SHOWN_CELLS] = {");
  int colour = 0;
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    const int code = ColourOfTitleCode(TitlePicture[2 * cell + 1]);
    if (code >= 0) colour = code;
    std::printf("%s%d", cell % 24 == 0 ? "\n " : " ", colour);
    if (cell + 1 < TitleShownCells) std::printf(",");
  }
  std::printf("};\n");
}
