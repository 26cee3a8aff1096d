#pragma once
// The title picture shown at start-up.

#include "campaign/game.hpp"

// Draws the title picture, "Press any key to continue", and waits for a key into LastKey.
void ShowTitle(Game& game);
