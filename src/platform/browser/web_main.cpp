// Crisis in a web page: the game on the browser's device, saved games in its storage.

#include "campaign/run_game.hpp"
#include "platform/browser/browser_device.hpp"

int main() {
  OpenSavedGames();
  BrowserDevice device;
  Console console(device);
  Pcg32Random random;
  Game game(console, random);
  RunGame(game);
}
