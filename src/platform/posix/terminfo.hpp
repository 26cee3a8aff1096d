#pragma once
// Questions to the terminal's description (terminfo), kept apart because <term.h> defines
// macros with everyday names.

#include <optional>
#include <string>

#include "platform/text/screen_renderer.hpp"

struct TerminalDescription {
  TerminalCapabilities Capabilities;
  std::string Enter;  // to the alternate screen, cursor shown
  std::string Leave;  // attributes off, cursor shown, back to the main screen
};

// The description of the terminal named by TERM, for output to standard output; nothing when
// the type is unknown or cannot put the cursor anywhere, so cannot show the game.
std::optional<TerminalDescription> DescribeTerminal(bool utf8);
