#pragma once
// The command line: crisis [--plain] [--seed N | --daily] [--record FILE | --keep] [--fast],
// crisis [--plain] --replay FILE [--check] [--saves-to FOLDER] [--fast], crisis --share FILE
// [--page URL], or --help, or --version. Read before any device opens, so the informational
// options and the mistakes never touch the terminal.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct Options {
  bool Help = false;
  bool Version = false;
  bool Plain = false;
  bool Fast = false;
  bool Check = false;
  bool Daily = false;  // the day's game: seeded from the date in UTC
  bool Keep = false;   // the game's recording kept in the games folder
  std::optional<std::uint64_t> Seed;
  std::string Record;   // the file to record to; empty: none
  std::string Replay;   // the recording to replay, or a link to one; empty: none
  std::string SavesTo;  // the folder a replay's saves go to; empty: nowhere
  std::string Share;    // the recording whose link to print; empty: none
  std::string Page;     // the page's address, for the link
};

// What the player's environment asks for: the page's address for links (CRISIS_PAGE) and
// whether every game is kept (CRISIS_KEEP_GAMES=1). An option given wins over its setting.
struct Settings {
  std::string Page;
  bool KeepGames = false;
};

// The settings from the environment, each variable's value read by `variable` (nothing for
// one not set).
Settings ReadSettings(const std::function<std::optional<std::string>(const char*)>& variable);

// Reads the options into `options`, the settings filling in what the options leave. Where the
// program should end at once, prints what the options asked for and gives the exit status: 0
// after --help or --version, 2 (the mistake and the usage on standard error) after an unknown
// option, a missing or bad value, or options that do not go together. `manual` is where the
// usage sends the player for the manual.
std::optional<int> ReadOptions(int argc, const char* const* argv, const Settings& settings,
                               const std::string& manual, Options& options);

// The program and its version, as the recordings name it: "crisis 1.0.0".
const char* ProgramVersion();
