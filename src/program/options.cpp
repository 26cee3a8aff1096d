#include "program/options.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "console/numbers.hpp"

#ifndef CRISIS_VERSION
#error "CRISIS_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

struct OptionLine {
  std::string_view Name;
  std::string_view Help;
  bool Options::*Flag = nullptr;
  std::string_view Value =
      {};  // what follows the option, named as the usage shows it; none for a flag
  std::string Options::*Text = nullptr;  // where it goes; none for the seed, a number
};

// One line an option: its name, its line in the usage, the field it sets.
inline constexpr std::array OptionTable = {
    OptionLine{.Name = "--plain",
               .Help = "play as plain lines of text, for screen readers, transcripts",
               .Flag = &Options::Plain},
    OptionLine{.Name = "--seed",
               .Help = "start the random numbers from N (0 to 2^64-1), not the clock",
               .Flag = nullptr,
               .Value = "N"},
    OptionLine{.Name = "--daily",
               .Help = "play the day's game: seeded from the date (UTC), as YYYYMMDD",
               .Flag = &Options::Daily},
    OptionLine{.Name = "--record",
               .Help = "write a recording of the game to FILE as it is played",
               .Flag = nullptr,
               .Value = "FILE",
               .Text = &Options::Record},
    OptionLine{.Name = "--keep",
               .Help = "keep the game's recording with the last 100 games kept",
               .Flag = &Options::Keep},
    OptionLine{.Name = "--replay",
               .Help = "play the recording in FILE (or a link) back; a key stops it",
               .Flag = nullptr,
               .Value = "FILE",
               .Text = &Options::Replay},
    OptionLine{.Name = "--fast",
               .Help = "no delays and no tones: the briefing, a replay, at once",
               .Flag = &Options::Fast},
    OptionLine{.Name = "--check",
               .Help = "with --replay: replay on no device and print one line",
               .Flag = &Options::Check},
    OptionLine{.Name = "--saves-to",
               .Help = "with --replay: the recorded game's saves go to FOLDER",
               .Flag = nullptr,
               .Value = "FOLDER",
               .Text = &Options::SavesTo},
    OptionLine{.Name = "--share",
               .Help = "print a link that replays the recording in FILE on the page",
               .Flag = nullptr,
               .Value = "FILE",
               .Text = &Options::Share},
    OptionLine{.Name = "--page",
               .Help = "with --share: the page's address (else CRISIS_PAGE's)",
               .Flag = nullptr,
               .Value = "URL",
               .Text = &Options::Page},
    OptionLine{.Name = "--help", .Help = "show this help and exit", .Flag = &Options::Help},
    OptionLine{.Name = "--version", .Help = "show the version and exit", .Flag = &Options::Version},
};

void PrintUsage(std::FILE* stream, const std::string& manual) {
  std::fputs(
      "Usage: crisis [OPTION]...\n"
      "Crisis: turn-based space combat in an 80x25 colour text terminal. You command a\n"
      "Crisis-type starship through an endless campaign of one-on-one fights.\n"
      "\n"
      "Options:\n",
      stream);
  for (const auto& option : OptionTable) {
    std::string name(option.Name);
    if (!option.Value.empty()) {
      name += ' ';
      name += option.Value;
    }
    std::fprintf(stream, "  %-17s %.*s\n", name.c_str(), static_cast<int>(option.Help.size()),
                 option.Help.data());
  }
  std::fputs(
      "\n"
      "A replay's exit status: 0 when the game matches the recording to its end, 3\n"
      "when it matches as far as a recording cut short goes, 1 when it leaves the\n"
      "recording or the file is no recording.\n"
      "\n"
      "Saved games (NAME.OXL) are written to and read from the current directory.\n"
      "The same seed and the same keys play the same game, on every device; a\n"
      "recording holds both, and a replay writes no file. CRISIS_KEEP_GAMES=1 in the\n"
      "environment keeps every game as --keep does; the manual says where.\n",
      stream);
  std::fprintf(stream, "The manual: %s\n", manual.c_str());
}

// Output that did not reach its destination (a closed pipe, a full disk) is a failure.
int Finish(std::FILE* stream) {
  if (std::fflush(stream) == 0 && std::ferror(stream) == 0) return 0;
  std::perror("crisis");
  return 1;
}

int Mistake(const std::string& what, const std::string& manual) {
  std::fprintf(stderr, "crisis: %s\n", what.c_str());
  PrintUsage(stderr, manual);
  return 2;
}

// A decimal number from 0 to 2^64 - 1 in at most 20 digits, nothing else.
std::optional<std::uint64_t> SeedValue(std::string_view text) {
  if (text.size() > 20) return std::nullopt;
  return DecimalNumber(text, UINT64_MAX);
}

// Whether a file's name ends as a saved game's does (NAME.OXL), in any case: the game's saves
// would replace it, and a file system may not tell the cases apart.
bool NamedAsASave(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ending(path.substr(path.size() - 4));
  for (char& c : ending) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ending == ".OXL";
}

// The options that do not go together, or that need another: what is wrong, or empty.
std::string Conflict(const Options& o) {
  const bool replay = !o.Replay.empty();
  if (!o.Share.empty()) {
    const bool alone = !o.Plain && !o.Fast && !o.Check && !o.Daily && !o.Keep && !o.Seed &&
                       o.Record.empty() && !replay && o.SavesTo.empty();
    if (!alone) return "--share prints a link and plays no game: only --page goes with it";
  }
  if (!o.Page.empty() && o.Share.empty())
    return "--page is the address of --share's link: it needs --share FILE";
  if (replay && !o.Record.empty()) return "--record and --replay do not go together";
  if (NamedAsASave(o.Record)) {
    return "a recording named NAME.OXL would be a saved game's file: name it otherwise "
           "(game.crec)";
  }
  if (replay && o.Seed)
    return "a replay takes its seed from the recording: no --seed with --replay";
  if (replay && o.Daily)
    return "a replay takes its seed from the recording: no --daily with --replay";
  if (o.Daily && o.Seed) return "the day's game takes its seed from the date: no --seed with it";
  if (replay && o.Keep) return "a replay is no new game to keep: no --keep with --replay";
  if (!o.Record.empty() && o.Keep)
    return "--record names where the game's recording goes: no --keep with it";
  if (o.Check && !replay) return "--check replays a recording: it needs --replay FILE";
  if (o.Check && o.Plain) return "--check replays on no device: no --plain with it";
  if (!o.SavesTo.empty() && !replay)
    return "--saves-to is where a replay's saves go: it needs --replay FILE";
  return {};
}

// The page's address starts a link: no blank or control character in it, and no fragment of
// its own, which the recording's would follow.
bool IsPageAddress(std::string_view address) {
  return std::all_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte != 127 && c != '#';
  });
}

// What the settings add to the options given: the page's address where --page is not given,
// and keeping for a new game that is not recorded elsewhere.
void ApplySettings(const Settings& settings, Options& o) {
  if (!o.Share.empty() && o.Page.empty()) o.Page = settings.Page;
  if (settings.KeepGames && o.Share.empty() && o.Replay.empty() && o.Record.empty()) o.Keep = true;
}

// What is wrong once the settings are in: empty when nothing.
std::string Missing(const Options& o) {
  if (o.Share.empty()) return {};
  if (o.Page.empty())
    return "--share needs the address where you serve the page: --page URL, or CRISIS_PAGE=URL "
           "in the environment (the manual says how to serve it)";
  if (!IsPageAddress(o.Page))
    return "the page's address (--page or CRISIS_PAGE) is a URL with no blank, control character "
           "or '#' in it";
  return {};
}

}  // namespace

const char* ProgramVersion() {
  return "crisis " CRISIS_VERSION;
}

Settings ReadSettings(const std::function<std::optional<std::string>(const char*)>& variable) {
  Settings settings;
  settings.Page = variable("CRISIS_PAGE").value_or("");
  settings.KeepGames = variable("CRISIS_KEEP_GAMES") == "1";
  return settings;
}

std::optional<int> ReadOptions(int argc, const char* const* argv, const Settings& settings,
                               const std::string& manual, Options& options) {
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    const auto* option =
        std::find_if(OptionTable.begin(), OptionTable.end(),
                     [&](const OptionLine& line) { return line.Name == argument; });
    if (option == OptionTable.end())
      return Mistake("unknown option '" + std::string(argument) + "'", manual);
    if (option->Value.empty()) {
      options.*(option->Flag) = true;
      continue;
    }
    if (index + 1 >= argc || std::string_view(argv[index + 1]).empty()) {
      return Mistake(std::string(argument) + " needs its " + std::string(option->Value), manual);
    }
    const std::string_view value = argv[++index];
    if (option->Text != nullptr) {
      options.*(option->Text) = value;
    } else if (const auto seed = SeedValue(value)) {
      options.Seed = *seed;
    } else {
      return Mistake("--seed takes a decimal number from 0 to 18446744073709551615, not '" +
                         std::string(value) + "'",
                     manual);
    }
  }
  if (const std::string conflict = Conflict(options); !conflict.empty())
    return Mistake(conflict, manual);
  ApplySettings(settings, options);
  if (const std::string missing = Missing(options); !missing.empty())
    return Mistake(missing, manual);
  if (options.Help) {
    PrintUsage(stdout, manual);
    return Finish(stdout);
  }
  if (options.Version) {
    std::fputs("crisis " CRISIS_VERSION "\n", stdout);
    return Finish(stdout);
  }
  return std::nullopt;
}
