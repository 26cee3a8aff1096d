// Crisis on Windows: the game in the Win32 console, or as plain text; recorded, replayed, or
// checked against a recording on no device at all.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/random.hpp"
#include "options.hpp"
#include "platform/null/null_device.hpp"
#include "platform/windows/console_device.hpp"
#include "platform/windows/plain_device.hpp"
#include "platform/windows/waveout_speaker.hpp"
#include "platform/windows/windows_file_store.hpp"
#include "platform/windows/windows_names.hpp"
#include "platform/windows/windows_recording_file.hpp"
#include "recording/closing_word.hpp"
#include "recording/session.hpp"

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

std::unique_ptr<ConsoleDevice> OpenDevice(const Options& options) {
  if (options.Check) return std::make_unique<NullDevice>();
  if (options.Plain) return WindowsPlainDevice::Open(OpenWaveOutSpeaker());
  std::unique_ptr<ConsoleDevice> device;
  if (WindowsConsoleDevice::ConsolePresent())
    device = WindowsConsoleDevice::Open(OpenWaveOutSpeaker());
  if (!device) std::fputs("crisis needs a console; crisis --plain plays without one.\n", stderr);
  return device;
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
  Options options;
  if (const auto status = ReadOptions(argc, pointers.data(), options)) return *status;
  WindowsFileStore files;
  std::unique_ptr<ConsoleDevice> device;
  // A recording that is none is refused before the console is taken. It is named by a path;
  // the saves of the game are names in a folder.
  OpenedRecording replay;
  if (!options.Replay.empty()) {
    const PathParts where = SplitPath(options.Replay);
    WindowsFileStore folder(where.Folder);
    std::string problem;
    replay = OpenRecording(
        folder, where.Name,
        [&device] {
          if (device) device->Poll();
        },
        problem);
    if (!replay.Reader) {
      std::fprintf(stderr, "crisis: %s cannot be replayed: %s\n", options.Replay.c_str(),
                   problem.c_str());
      return 1;
    }
  }
  std::atexit(SayClosingWords);
  device = OpenDevice(options);
  if (!device) return 1;
  std::unique_ptr<WindowsRecordingFile> recording;
  if (!options.Record.empty()) recording = std::make_unique<WindowsRecordingFile>(options.Record);
  WindowsFolderStore replaySaves(options.SavesTo);
  PlaySession(
      *device, files,
      {.Seed = options.Seed ? *options.Seed : TimeOfDaySeed(),
       .Fast = options.Fast,
       .Record = recording.get(),
       .Program = ProgramVersion(),
       .Replay = replay.Reader.get(),
       .ReplaySaves = options.SavesTo.empty() ? nullptr : &replaySaves,
       .Tell = [check = options.Check](const ClosingWord& word) { KeepClosingWord(word, check); }});
}
