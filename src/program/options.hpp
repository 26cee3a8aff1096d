#pragma once
// The command line: crisis [--plain] [--seed N] [--record FILE | --replay FILE [--check]
// [--saves-to FOLDER]] [--fast], or --help, or --version. Read before any device opens, so the
// informational options and the mistakes never touch the terminal.

#include <cstdint>
#include <optional>
#include <string>

struct Options {
  bool Help = false;
  bool Version = false;
  bool Plain = false;
  bool Fast = false;
  bool Check = false;
  std::optional<std::uint64_t> Seed;
  std::string Record;   // the file to record to; empty: none
  std::string Replay;   // the recording to replay; empty: none
  std::string SavesTo;  // the folder a replay's saves go to; empty: nowhere
};

// Reads the options into `options`. Where the program should end at once, prints what the
// options asked for and gives the exit status: 0 after --help or --version, 2 (the mistake and
// the usage on standard error) after an unknown option, a missing or bad value, or options that
// do not go together. `manual` is where the usage sends the player for the manual.
std::optional<int> ReadOptions(int argc, const char* const* argv, const std::string& manual,
                               Options& options);

// The program and its version, as the recordings name it: "crisis 1.0.0".
const char* ProgramVersion();
