// Crisis on Windows: the game in the Win32 console, or as plain text.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>

#include "campaign/run_game.hpp"
#include "console/random.hpp"
#include "options.hpp"
#include "platform/windows/console_device.hpp"
#include "platform/windows/plain_device.hpp"
#include "platform/windows/waveout_speaker.hpp"
#include "platform/windows/windows_file_store.hpp"

int main(int argc, char** argv) {
  // Whatever goes through the C runtime goes as bytes, the same as on every system: a line
  // end is a newline alone, and no byte of the input ends it.
  for (const int stream : {0, 1, 2}) _setmode(stream, _O_BINARY);
  Options options;
  if (const auto status = ReadOptions(argc, argv, options)) return *status;
  std::unique_ptr<ConsoleDevice> device;
  if (options.Plain) {
    device = WindowsPlainDevice::Open(OpenWaveOutSpeaker());
  } else if (WindowsConsoleDevice::ConsolePresent()) {
    device = WindowsConsoleDevice::Open(OpenWaveOutSpeaker());
  }
  if (!device) {
    std::fputs("crisis needs a console; crisis --plain plays without one.\n", stderr);
    return 1;
  }
  Console console(*device);
  Pcg32Random random;
  WindowsFileStore files;
  Game game(console, random, files);
  RunGame(game, TimeOfDaySeed());
}
