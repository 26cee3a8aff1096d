#pragma once
// The upgrade shop, open from level 1 on.

#include "game/game.hpp"

// Draws the price frame and sells phaser power ("1"), shield power ("2") and photon torpedoes
// ("3") for score, one unit a key, until the player presses "Q" or "q". Called by the turn loop
// after the status report while Level is above 0; never clears the screen.
void RunShop(Game& game);
