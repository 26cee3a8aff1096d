// Prints the game's code page 437 table (the Unicode character of each byte) as a JSON array, for
// the build's font maker: the page draws and types the very characters the game's table names.
// A build tool, run by the build under Node.

#include <cstdio>

#include "console/cp437.hpp"

int main() {
  std::fputs("[", stdout);
  for (std::size_t byte = 0; byte < Cp437GlyphTable.size(); ++byte) {
    std::printf("%s%u", byte == 0 ? "" : ",", static_cast<unsigned>(Cp437GlyphTable[byte]));
  }
  std::fputs("]\n", stdout);
}
