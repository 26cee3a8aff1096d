/*
 * Builds the renderer's table of terminal sequences, turning its zero-based rows and columns into
 * the console's one-based ones.
 */
#include "platform/windows/console_vt.hpp"

#include <string>

namespace {
std::string Csi(const std::string& body) {
  return "\x1b[" + body;
}
}  // namespace

TerminalCapabilities WindowsConsoleCapabilities() {
  TerminalCapabilities c;
  c.MoveTo = [](int row, int column) {
    return Csi(std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
  };
  c.Foreground = [](int colour) {
    // Colour 3 gives 33; colour 9 gives 90 + 9 - 8 = 91, in the bright range.
    return Csi(std::to_string(colour < 8 ? 30 + colour : 90 + colour - 8) + "m");
  };
  c.Background = [](int colour) {
    return Csi(std::to_string(colour < 8 ? 40 + colour : 100 + colour - 8) + "m");
  };
  c.ScrollRegion = [](int top, int bottom) {
    // Both rows belong to the region: top 0 and bottom 23 give "1;24r".
    return Csi(std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r");
  };
  c.ClearScreen = Csi("H") + Csi("J");  // erases in place, where 2J would keep a copy above
  c.EraseLine = Csi("K");
  c.EraseDown = Csi("J");
  c.PlainText = Csi("0m");
  c.Bold = Csi("1m");
  c.ScrollUp = Csi("S");
  c.Colours = 16;
  c.BackColourErase = true;
  c.WrapsAtOnce = false;
  c.Utf8 = true;
  return c;
}
