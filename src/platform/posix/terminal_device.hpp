#pragma once
// The real terminal: the screen model drawn on a black background in the standard text
// colours through the terminal's own description (terminfo), keys read raw and decoded to DOS
// bytes, signals and resizes handled, and the terminal left as it was found on every way out.

#include <memory>

#include "console/console.hpp"
#include "platform/sound/speaker.hpp"

// Null when standard input or output is not a terminal, or the terminal type is unknown.
std::unique_ptr<ConsoleDevice> OpenTerminal(std::unique_ptr<Speaker> speaker);
