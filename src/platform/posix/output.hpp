#pragma once
// Output of the POSIX text devices to standard output.

#include <string_view>

enum class OutputResult {
  Written,  // every byte went out
  Stopped,  // a signal that ends the game came first; the device acts on it
  Gone,     // the output fails for good (a pipe whose reader left, a terminal that went)
};

// Writes every byte to standard output, however it takes them (a short write, a descriptor left
// non-blocking by another program). A reader that stopped reading must not hold the game: a
// signal wakes a blocked write, and once a signal that ends the game has come, nothing more is
// written. An output that is gone must not hold it either: the device ends the run then, as a
// hang-up does, instead of playing on unseen.
OutputResult WriteToOutput(std::string_view bytes);
