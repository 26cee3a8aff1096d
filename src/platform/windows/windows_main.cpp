// Crisis on Windows: the game in the Win32 console, or as plain text; recorded, replayed, or
// checked against a recording on no device at all; or a recording's link printed.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_platform.hpp"
#include "program/options.hpp"
#include "program/run_program.hpp"
#include "program/share.hpp"

namespace {

// The command line as Windows keeps it, in UTF-16, as UTF-8: every file name the player can
// type, whatever the console's code page.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromWide(argv[i]));
  return arguments;
}

// A variable of the environment as Windows keeps it, in UTF-16, as UTF-8.
std::optional<std::string> Variable(const char* name) {
  const wchar_t* value = _wgetenv(WideFromUtf8(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8FromWide(value);
}

}  // namespace

// The C runtime's entry point with the command line in UTF-16 (-municode).
int wmain(int argc, wchar_t** argv) {  // NOLINT(readability-identifier-naming): Windows' name
  // Whatever goes through the C runtime goes as bytes, the same as on every system: a line
  // end is a newline alone, and no byte of the input ends it.
  for (const int stream : {0, 1, 2}) _setmode(stream, _O_BINARY);
  const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  pointers.reserve(arguments.size());
  for (const auto& argument : arguments) pointers.push_back(argument.c_str());
  const auto platform = OpenWindowsPlatform();
  Options options;
  if (const auto status =
          ReadOptions(argc, pointers.data(), ReadSettings(Variable), platform->Guide(), options)) {
    return *status;
  }
  if (!options.Share.empty()) return PrintShareLink(options, *platform);
  return RunProgram(options, *platform);
}
