#include "savegame/save_game.hpp"

// Placeholder until saved games are written: a load always fails, a save does nothing.
void SaveGame(Game&) {}

void LoadGame(Game& game) { game.State.LoadFailed = true; }
