// A whole run on the test console, from the title through a new campaign and its briefing to
// the fight that ends it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/run_game.hpp"
#include "support/test_game.hpp"

namespace {

// A new campaign of the weakest ship (weapon level 3, 36 shields) that the first enemy
// destroys: three exchanges of 4 against 16.
void LosingRun(TestGame& game) {
  game.Keys("x");               // the title
  game.Keys("n");               // a new campaign
  game.Keys("anna\rnova\r");    // the names
  game.Keys("k");               // the code's pause
  game.Keys("!\"#$%\r");        // the code typed back
  game.Keys("k");               // the briefing's last pause
  Script(game, {0, 1, 2, 3, 4,  // the code: ! " # $ %
                0, 0,           // weapon level 3, 36 shields
                0, 0, 5, 2,     // Pirate Numarg, The Infinite; Rouge Vulkans of 28 and 6
                0, 9, 0, 9, 0, 9});
  game.Keys("axfff");  // attack, the report's pause, three exchanges
}

TEST(RunGame, ANewCampaignLostInItsFirstFightEndsWithStatusZero) {
  TestGame shown;
  LosingRun(shown);
  EXPECT_THROW(RunGame(shown.Game, 0), KeysExhausted);  // at the hail's closing pause
  const auto& s = shown.State();
  EXPECT_EQ(s.FirstName, "Anna");
  EXPECT_EQ(s.ShipName, "Nova");
  EXPECT_EQ(s.Code, "!\"#$%");
  EXPECT_EQ(s.MaxShields, 36);
  EXPECT_EQ(s.Shields, 36 - 3 * 16);
  EXPECT_EQ(s.EnemyShields, 28 - 3 * 4);
  EXPECT_TRUE(s.PlayerDestroyed);
  EXPECT_EQ(RowsOf(shown.View(), 21, 4),
            (Rows{"You destroy 4 deflector shields.", "He destroys 16 deflector shields.",
                  "Your dead bub", ""}));
  EXPECT_EQ(RowColours(shown.View(), 23, 0, 13), std::vector<int>(13, 4));

  TestGame ended;
  LosingRun(ended);
  ended.Keys("k");
  EXPECT_EQ(RunToEnd([&] { RunGame(ended.Game, 0); }), 0);
  EXPECT_EQ(ended.Device.KeysLeft(), 0U);
  EXPECT_EQ(ended.Random.ValuesLeft(), 0U);
  EXPECT_EQ(ScreenDump(ended.View()), std::string(25, '\n'));
  EXPECT_EQ(ended.View().Colour(), 15);
}

}  // namespace
