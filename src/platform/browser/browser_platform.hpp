#pragma once
// The web page as the program uses it: the browser's device, saved games in its storage, every
// game recorded into the page's memory, and a recording the player opened replayed with the
// page watching; what the program has to say goes under the screen.

#include <memory>

#include "program/options.hpp"
#include "program/platform.hpp"

// What the page asks of this run: a game, or the replay of the recording it opened.
Options PageOptions();

// The page's platform. A recording that is none ends the run where it is refused: the page
// keeps its screen and offers a new game.
std::unique_ptr<Platform> OpenBrowserPlatform();
