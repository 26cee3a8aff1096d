// Crisis: a turn-based space-combat game for the text terminal.

#include <cstdio>

#include "campaign/run_game.hpp"
#include "platform/sound/open_speaker.hpp"
#include "platform/terminal/terminal_device.hpp"

int main() {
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
