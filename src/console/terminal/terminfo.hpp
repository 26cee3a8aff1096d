#pragma once
// Questions to the terminal's description, kept apart because <term.h> defines macros with
// everyday names.

#include <string>

// What a crash writes to give the terminal back: reset the colours, show the cursor and
// leave the alternate screen, as the terminal's own description says.
std::string CrashRestoreSequence();
// Whether the terminal can put the cursor anywhere; without that it cannot show the game.
bool TerminalCanAddressCursor();
