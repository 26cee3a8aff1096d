#include "options.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#ifndef CRISIS_VERSION
#error "CRISIS_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

struct OptionLine {
  std::string_view Name;
  std::string_view Help;
  bool Options::*Flag;
};

// One line an option: its name, its line in the usage, the field it sets.
inline constexpr std::array OptionTable = {
    OptionLine{.Name = "--plain",
               .Help = "play as plain lines of text, for screen readers and transcripts",
               .Flag = &Options::Plain},
    OptionLine{.Name = "--help", .Help = "show this help and exit", .Flag = &Options::Help},
    OptionLine{.Name = "--version", .Help = "show the version and exit", .Flag = &Options::Version},
};

void PrintUsage(std::FILE* stream) {
  std::fputs(
      "Usage: crisis [OPTION]\n"
      "Crisis: turn-based space combat in an 80x25 colour text terminal. You command a\n"
      "Crisis-type starship through an endless campaign of one-on-one fights.\n"
      "\n"
      "Options:\n",
      stream);
  for (const auto& option : OptionTable) {
    std::fprintf(stream, "  %-11.*s %.*s\n", static_cast<int>(option.Name.size()),
                 option.Name.data(), static_cast<int>(option.Help.size()), option.Help.data());
  }
  std::fputs(
      "\n"
      "Saved games (NAME.OXL) are written to and read from the current directory.\n"
      "The manual: man 6 crisis\n",
      stream);
}

// Output that did not reach its destination (a closed pipe, a full disk) is a failure.
int Finish(std::FILE* stream) {
  // The flush forces buffered text out, so a late write error shows here; ferror also catches one
  // from the earlier prints, whose results nobody looked at.
  if (std::fflush(stream) == 0 && std::ferror(stream) == 0) return 0;
  std::perror("crisis");
  return 1;
}

}  // namespace

std::optional<int> ReadOptions(int argc, const char* const* argv, Options& options) {
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    const auto* option =
        std::find_if(OptionTable.begin(), OptionTable.end(),
                     [&](const OptionLine& line) { return line.Name == argument; });
    if (option == OptionTable.end()) {
      std::fprintf(stderr, "crisis: unknown option '%s'\n", argv[index]);
      PrintUsage(stderr);
      return 2;
    }
    options.*(option->Flag) = true;
  }
  if (options.Help) {
    PrintUsage(stdout);
    return Finish(stdout);
  }
  if (options.Version) {
    std::fputs("crisis " CRISIS_VERSION "\n", stdout);
    return Finish(stdout);
  }
  return std::nullopt;
}
