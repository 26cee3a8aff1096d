#pragma once
// The terminal driver's raw mode while the game reads keys from a terminal: the settings every
// POSIX device that reads a terminal uses (the full-screen terminal and the plain text stream).

#include <termios.h>

// Keys one at a time without echo, and Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O as keys of the game;
// Ctrl-C and Ctrl-Z still signal. Output is processed as the terminal had it.
termios RawMode(const termios& original);
