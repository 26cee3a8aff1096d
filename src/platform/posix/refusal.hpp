#pragma once
// Why the real terminal cannot show the game, in the words the player reads.

#include <string>

// The message for standard error when the terminal cannot be opened: no terminal at all, or a
// TERM that is not set, cannot move the cursor, or is unknown to terminfo; each names the way
// to play anyway.
std::string TerminalRefusal();
