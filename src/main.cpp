// Crisis: a turn-based space-combat game for the text terminal.

#include <cstdio>

#include "campaign/run_game.hpp"
#include "options.hpp"
#include "platform/sound/open_speaker.hpp"
#include "platform/terminal/terminal_device.hpp"

int main(int argc, char** argv) {
  Options options;
  if (const auto status = ReadOptions(argc, argv, options)) return *status;
  auto terminal = TerminalDevice::Open(OpenSpeaker());
  if (!terminal) {
    std::fputs("crisis needs a terminal\n", stderr);
    return 1;
  }
  Console console(*terminal);
  Pcg32Random random;
  Game game(console, random);
  RunGame(game);
}
