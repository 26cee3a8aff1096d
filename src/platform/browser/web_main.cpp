// Crisis in a web page: the game on the browser's device, saved games in its storage.

#include "campaign/run_game.hpp"
#include "platform/browser/browser_device.hpp"
#include "platform/browser/browser_files.hpp"

int main() {
  BrowserDevice device;
  Console console(device);
  Pcg32Random random;
  BrowserFileStore files;
  Game game(console, random, files);
  RunGame(game);
}
