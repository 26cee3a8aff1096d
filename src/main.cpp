// Crisis: a turn-based space-combat game for the text terminal, or as plain text.

#include <cstdio>
#include <memory>

#include "campaign/run_game.hpp"
#include "options.hpp"
#include "platform/plain/plain_device.hpp"
#include "platform/posix/disk_file_store.hpp"
#include "platform/posix/standard_descriptors.hpp"
#include "platform/sound/open_speaker.hpp"
#include "platform/terminal/refusal.hpp"
#include "platform/terminal/terminal_device.hpp"

int main(int argc, char** argv) {
  standard_descriptors::OpenClosedOnes();
  Options options;
  if (const auto status = ReadOptions(argc, argv, options)) return *status;
  std::unique_ptr<ConsoleDevice> device;
  if (options.Plain) {
    device = PlainDevice::Open(OpenSpeaker());
  } else {
    device = TerminalDevice::Open(OpenSpeaker());
    if (!device) {
      std::fputs(TerminalRefusal().c_str(), stderr);
      return 1;
    }
  }
  Console console(*device);
  Pcg32Random random;
  DiskFileStore files;
  Game game(console, random, files);
  RunGame(game);
}
