// Crisis: a turn-based space-combat game for the text terminal, or as plain text.

#include <cstdio>
#include <memory>
#include <string_view>

#include "campaign/run_game.hpp"
#include "platform/plain/plain_device.hpp"
#include "platform/sound/open_speaker.hpp"
#include "platform/terminal/refusal.hpp"
#include "platform/terminal/terminal_device.hpp"

int main(int argc, char** argv) {
  const bool plain = argc > 1 && std::string_view(argv[1]) == "--plain";
  std::unique_ptr<ConsoleDevice> device;
  if (plain) {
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
  Game game(console, random);
  RunGame(game);
}
