#pragma once
// The fight between the player's ship and the enemy of the turn.

#include "campaign/game.hpp"

// The enemy report, the rounds until one side is destroyed, and the outcome.
void FightBattle(Game& game);
