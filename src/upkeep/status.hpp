#pragma once
// The ship's status at the top of every turn.

#include "campaign/game.hpp"

void ShowStatus(Game& game);
