#pragma once
// The command line: crisis [--plain | --help | --version]. Read before any device opens, so the
// informational options never touch the terminal.

#include <optional>

struct Options {
  bool Help = false;
  bool Version = false;
  bool Plain = false;
};

// Reads the options into `options`. Where the program should end at once, prints what the
// options asked for and gives the exit status: 0 after --help or --version, 2 (the usage on
// standard error) after an unknown option.
std::optional<int> ReadOptions(int argc, const char* const* argv, Options& options);
