#include "platform/windows/console_vt.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.hpp"

namespace {

TEST(ConsoleVt, TheCapabilitiesAreTheConsolesSequences) {
  const TerminalCapabilities c = WindowsConsoleCapabilities();
  EXPECT_EQ(c.MoveTo(0, 0), "\x1b[1;1H");
  EXPECT_EQ(c.MoveTo(24, 79), "\x1b[25;80H");
  EXPECT_EQ(c.Foreground(0), "\x1b[30m");
  EXPECT_EQ(c.Foreground(4), "\x1b[34m");
  EXPECT_EQ(c.Foreground(7), "\x1b[37m");
  EXPECT_EQ(c.Foreground(8), "\x1b[90m");
  EXPECT_EQ(c.Foreground(15), "\x1b[97m");
  EXPECT_EQ(c.Background(0), "\x1b[40m");
  EXPECT_EQ(c.ScrollRegion(0, 23), "\x1b[1;24r");
  EXPECT_EQ(c.Colours, 16);
  EXPECT_FALSE(c.WrapsAtOnce);
  EXPECT_TRUE(c.Utf8);
}

// The renderer with these strings: the standard text colours by their ANSI numbers (the text
// palette's red and blue swapped), and the glyphs as UTF-8.
TEST(ConsoleVt, TheRendererDrawsTheTextColoursAndGlyphs) {
  Screen screen;
  screen.SetColour(12);  // light red
  screen.Put('R');
  screen.SetColour(1);  // blue
  screen.Put(201);      // a double corner
  ScreenRenderer renderer(WindowsConsoleCapabilities());
  const std::string out = renderer.Render(screen, 25, 80);
  EXPECT_NE(out.find("\x1b[91mR"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[34m\xE2\x95\x94"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[40m"), std::string::npos) << "on black";
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "erased in place";
}

}  // namespace
