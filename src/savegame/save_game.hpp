#pragma once
// Saved games: the campaign written to and read from NAME.OXL, NAME as the player types it.

#include "game/game.hpp"
#include "savegame/save_format.hpp"

// Called by the hail on its save choice. Asks for a name and writes the campaign; a save that
// fails says why in light red and leaves any earlier file of that name as it was. Returns to
// the hail in every case, with the game state unchanged.
void SaveGame(Game& game);
// Called by the start-up on a "Y" to its load question. Asks for a name and reads the campaign,
// then asks for its code and sets CodeRejected when the typed one differs. A file that cannot
// be used says why in light red, sets LoadFailed, leaves the game state as it was and asks no
// code; the start-up then asks its question again.
void LoadGame(Game& game);

// The ten fields a saved game carries, out of the game state and back into it.
SavedCampaign CampaignOf(const GameState& state);
void RestoreCampaign(GameState& state, const SavedCampaign& campaign);
