#pragma once
// The terminal driver's settings while the game reads keys from a terminal, for every device
// that does: the real terminal's screen and the plain text stream.

#include <termios.h>

// Keys one at a time without echo, and Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O as keys of the game;
// Ctrl-C and Ctrl-Z still signal. Output is processed as the terminal had it.
termios GameMode(const termios& original);
