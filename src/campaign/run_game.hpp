#pragma once
// The program's entry into the game, the turn loop, the level gain and the one way out.

#include <cstdint>

#include "game/game.hpp"

// Seeds the generator, then the start-up, the load question, the campaign and the end. The
// same seed and the same keys play the same game. Never returns.
[[noreturn]] void RunGame(Game& game, std::uint64_t seed);
// Plays turns until one ends with QuitRequested or PlayerDestroyed.
void CampaignLoop(Game& game);
// Raises the level by one and grows the ship; called by CampaignLoop only.
void LevelUp(Game& game);
// Clears the screen, sets colour 15 and ends the run with status 0.
[[noreturn]] void EndProgram(Game& game);
