#pragma once
// Helpers of the saved-game tests: the save and load dialogues as a player types them, on
// whatever store the game holds (its own in memory, or a system's in that system's tests).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "savegame/save_format.hpp"
#include "savegame/save_game.hpp"
#include "support/test_game.hpp"

inline const SavedCampaign kAnna{"Anna", "Nova", 120, -15, 1, 95, 95, 21, 9, "Q7#kz"};
inline const SavedCampaign kBoris{"", "", -32768, -1, -3, 32767, -200, -5, -9, "}!}!}"};
// Anna's campaign as a save writes it: 187 bytes.
inline const std::string kAnnaFile =
    "Anna\r\nNova\r\n120\r\n-15\r\n1\r\n95\r\n95\r\n21\r\n9\r\nQ7#kz\r\n" + std::string(140, ' ');

// Saves `campaign` under the typed name; the game keeps the screen.
inline void SaveAs(TestGame& game, const SavedCampaign& campaign, std::string_view typedName) {
  RestoreCampaign(game.State(), campaign);
  game.Keys(std::string(typedName) + "\r");
  SaveGame(game.Game);
  EXPECT_EQ(game.Device.KeysLeft(), 0U);
}

// Loads the typed name and, if asked, types the code.
inline void LoadAs(TestGame& game, std::string_view typedName, std::string_view typedCode) {
  game.Keys(std::string(typedName) + "\r" + std::string(typedCode) + "\r");
  LoadGame(game.Game);
}

// Failures show a campaign's fields, not its bytes.
inline void PrintTo(const SavedCampaign& c, std::ostream* out) {
  *out << "{\"" << c.FirstName << "\", \"" << c.ShipName << "\", " << c.Score << ", "
       << c.Experience << ", " << c.Level << ", " << c.MaxShields << ", " << c.Shields << ", "
       << c.WeaponLevel << ", " << c.Torpedoes << ", \"" << c.Code << "\"}";
}
