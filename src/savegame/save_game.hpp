#pragma once
// Saved games: the campaign written to and read from NAME.OXL in the current folder.

#include "campaign/game.hpp"

// Asks for a name and writes the campaign; returns to the hail in every case.
void SaveGame(Game& game);
// Asks for a name, reads the campaign and checks the code; sets CodeRejected or LoadFailed.
void LoadGame(Game& game);
