// Prints the game's title picture as the screen shows it, as JSON: for each cell drawn, its code
// page 437 byte and its colour (a cell without a colour code keeps the colour before it, as the
// title draws it). For the build's icon maker, so the page's icons are the game's own picture.
// A build tool, run by the build under Node.

#include <cstdio>

#include "campaign/title.hpp"

int main() {
  int colour = 0;
  std::printf("{\"columns\":80,\"cells\":[");
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    const int code = ColourOfTitleCode(TitlePicture[2 * cell + 1]);
    if (code >= 0) colour = code;
    std::printf("%s[%u,%d]", cell == 0 ? "" : ",", static_cast<unsigned>(TitlePicture[2 * cell]),
                colour);
  }
  std::printf("]}\n");
}
