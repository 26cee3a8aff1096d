// Crisis on Windows: the game in the Win32 console, or as plain text; recorded, replayed, or
// checked against a recording on no device at all.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/windows_platform.hpp"
#include "program/options.hpp"
#include "program/run_program.hpp"

namespace {

// The command line as Windows keeps it, in UTF-16, as UTF-8: every file name the player can
// type, whatever the console's code page.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (length > 0) {
      WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), length, nullptr, nullptr);
    }
    argument.pop_back();  // the terminating zero
    arguments.push_back(std::move(argument));
  }
  return arguments;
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
  if (const auto status = ReadOptions(argc, pointers.data(), platform->Guide(), options)) {
    return *status;
  }
  return RunProgram(options, *platform);
}
