#pragma once
// The enemy of each turn, drawn from fixed tables.

#include "campaign/game.hpp"

void GenerateEncounter(Game& game);
