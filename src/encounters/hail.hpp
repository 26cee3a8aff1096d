#pragma once
// The enemy captain's hail and the menu that leads to a fight, a save or the end.

#include "campaign/game.hpp"

void HailDialogue(Game& game);
