#pragma once
// The ship's status at the top of every turn.

#include "game/game.hpp"

// Eight lines at the cursor: level, shields, weapons, torpedoes, score and the verification code.
// Called by the turn loop after it clears the screen; returns with colour 14 in force.
void ShowStatus(Game& game);
