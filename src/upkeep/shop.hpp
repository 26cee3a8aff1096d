#pragma once
// The upgrade shop, open from level 1 on.

#include "campaign/game.hpp"

// Runs until the player presses "Q" or "q".
void RunShop(Game& game);
