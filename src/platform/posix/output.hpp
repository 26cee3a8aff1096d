#pragma once
// Output of the POSIX text devices to standard output.

#include <string_view>

// Writes every byte to standard output, however it takes them (a short write, a descriptor left
// non-blocking by another program). A reader that stopped reading must not hold the game: a
// signal wakes a blocked write, and once a signal that ends the game has come, nothing more is
// written. False when the bytes did not all go out.
bool WriteToOutput(std::string_view bytes);
