// Crisis in a web page: the game on the browser's device, saved games in its storage, every
// game recorded for the page to offer, and a recording the player opens replayed.

#include "platform/browser/browser_platform.hpp"
#include "program/run_program.hpp"

int main() {
  return RunProgram(PageOptions(), *OpenBrowserPlatform());
}
