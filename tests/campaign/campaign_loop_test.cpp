// Whole turns on the test console: the status report, the shop, the encounter, the hail, the
// fight and the level gain working together. The report and the shop are only passed through
// here (the shop is left with "q"), so these tests read what the fight and the level gain show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/run_game.hpp"
#include "support/test_game.hpp"

namespace {

using Draws = std::vector<std::uint16_t>;

// The row whose text is exactly this, searched from the bottom; -1 when none is.
int LastRowReading(const Screen& screen, const std::string& text) {
  for (int row = Screen::Rows - 1; row >= 0; --row) {
    if (RowTrimmed(screen, row) == text) return row;
  }
  return -1;
}

// A level-0 ship whose phasers (30 + 1) destroy any level-0 enemy with one shot.
void StrongShip(GameState& s) {
  s.ShipName = "Nova";
  s.Code = "abcde";
  s.Level = 0;
  s.WeaponLevel = 30;
  s.MaxShields = 40;
  s.Shields = 40;
  s.Torpedoes = 5;
}

// Three turns: two victories at level 0, the second of which passes the threshold; then the
// shop opens at level 1 and the player quits at the hail.
void ScriptThreeTurns(TestGame& game, bool withLevelPause) {
  StrongShip(game.State());
  game.State().Experience = 140;
  Script(game, {0, 0, 0, 0,  // turn 1: Pirate Numarg, The Infinite, shields 23, weapon 4
                0,           //   the phaser spread at level 0 is 0
                9, 0,        //   reward 9 + 1 x 0 + 1 = 10: experience 150, not above it
                1, 1, 5, 2,  // turn 2: shields 28, weapon 6
                3,           //   the taunt
                0,           //   the phaser
                0, 0,        //   reward 1: experience 151
                0, 0,        // the level gain: nothing off the capacity, nothing onto the weapon
                2, 3, 0, 0}  // turn 3 at level 1: Mercenaries with shields 45, weapon 8
  );
  game.Keys("axfk");  // turn 1: attack, the report's key, fire, the closing pause
  game.Keys("oxfk");  // turn 2: open frequencies
  if (!withLevelPause) return;
  game.Keys("k");   // the level gain's pause
  game.Keys("qq");  // turn 3: leave the shop, quit at the hail
}

TEST(CampaignLoop, TurnsPlayFightsGainALevelAndOpenTheShopFromLevelOne) {
  TestGame game;
  ScriptThreeTurns(game, true);
  CampaignLoop(game.Game);

  const auto& s = game.State();
  EXPECT_EQ(game.Random.Asked(), (Draws{9,  9,  6,  3, 0,  15, 20,      //
                                        9,  9,  6,  3, 10, 0,  15, 20,  //
                                        40, 10,                         //
                                        9,  9,  10, 5}));
  EXPECT_EQ(game.Device.KeysLeft(), 0U);  // the shop took one key at level 1 and none at 0
  EXPECT_TRUE(s.QuitRequested);
  EXPECT_EQ(s.Level, 1);
  EXPECT_EQ(s.Experience, 151 - 300);
  EXPECT_EQ(s.Score, 11);
  EXPECT_EQ(s.MaxShields, 80 + 40);
  EXPECT_EQ(s.Shields, 120);
  EXPECT_EQ(s.WeaponLevel, 15 + 30 + 4);
  EXPECT_EQ(s.Torpedoes, 9);
  EXPECT_EQ(s.RaceName, "Mercenaries");
  EXPECT_EQ(s.CaptainName, "Pirate Chovlinsty");
  EXPECT_EQ(s.EnemyShields, 45);
}

TEST(CampaignLoop, TheLevelGainIsWrittenUnderTheFightThatEarnedIt) {
  TestGame game;
  ScriptThreeTurns(game, false);
  EXPECT_THROW(CampaignLoop(game.Game), KeysExhausted);  // at the level gain's pause

  EXPECT_EQ(
      RowsOf(game.View(), 0, 12),
      (Rows{"", "Your sheilds 40", "His shields 28", "", "Do you wish to...", "[L]aunch Photons",
            "[F]ire Phasers", "[R]etreat!", "You destroy 31 deflector shields.",
            "You have just gained a level.", "You are now on level 1", ""}));
  EXPECT_EQ(game.State().Level, 1);
  EXPECT_EQ(game.State().LastKey, 'k');  // the hail's closing pause, as typed
}

TEST(CampaignLoop, ATurnEndingInAQuitOrADefeatGainsNoLevel) {
  struct {
    const char* What;
    std::string Keys;
    std::vector<int> Draws;
    bool Destroyed;
  } const cases[] = {
      {"quit", "q", {0, 0, 0, 0}, false},
      {"destroyed", "axfk", {0, 0, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TestGame game;
    auto& s = game.State();
    StrongShip(s);
    s.Experience = 1000;
    if (c.Destroyed) {
      s.WeaponLevel = 0;  // 1 a shot against 23
      s.Shields = 0;      // and return fire of at least 5
    }
    Script(game, c.Draws);
    game.Keys(c.Keys);
    CampaignLoop(game.Game);

    EXPECT_EQ(s.Level, 0);
    EXPECT_EQ(s.Experience, 1000);
    EXPECT_EQ(game.Random.ValuesLeft(), 0U);
    EXPECT_EQ(game.Device.KeysLeft(), 0U);
    EXPECT_EQ(s.QuitRequested, !c.Destroyed);
    EXPECT_EQ(s.PlayerDestroyed, c.Destroyed);
  }
}

// A weak ship that the first level-0 enemy destroys: 1 a shot, none of its shields left.
void DoomedCampaign(TestGame& game) {
  StrongShip(game.State());
  game.State().WeaponLevel = 0;
  game.State().Shields = 3;
  Script(game, {0, 0, 0, 0, 0, 0});  // the encounter, the phaser, return fire of 5
  game.Keys("axf");
}

TEST(CampaignLoop, ADefeatEndsTheRunWithStatusZero) {
  TestGame shown;
  DoomedCampaign(shown);
  EXPECT_THROW(CampaignLoop(shown.Game), KeysExhausted);  // at the hail's closing pause
  EXPECT_EQ(RowsOf(shown.View(), 8, 4),
            (Rows{"You destroy 1 deflector shields.", "He destroys 5 deflector shields.",
                  "Your dead bub", ""}));
  EXPECT_EQ(RowColours(shown.View(), 10, 0, 13), std::vector<int>(13, 4));

  TestGame ended;
  DoomedCampaign(ended);
  ended.Keys("k");
  const int status = RunToEnd([&] {
    CampaignLoop(ended.Game);
    EndProgram(ended.Game);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(ended.State().PlayerDestroyed);
  EXPECT_EQ(ended.State().Shields, -2);
  EXPECT_EQ(ended.Device.KeysLeft(), 0U);
  EXPECT_EQ(ScreenDump(ended.View()), std::string(25, '\n'));
  EXPECT_EQ(ended.View().Colour(), 15);
}

// From level 10 on no race applies: the first enemy of a campaign that starts there has the
// record's start values, and every later one keeps what the previous fight left.
void LevelTenCampaign(TestGame& game) {
  auto& s = game.State();
  StrongShip(s);
  s.Level = 10;
  s.MaxShields = 100;
  s.Shields = 100;
  Script(game, {0, 0,  // Pirate Numarg, The Infinite; no race draws
                5,     // the phaser: 30 + 5 + 1 = 36 destroys the enemy of shield level 0
                0, 0,  // reward 0 + 1 x 10 + 1
                3, 4}  // Pirate Barphaine, The Cartoon
  );
  game.Keys("qa");  // leave the shop, attack
}

TEST(CampaignLoop, FromLevelTenTheEnemyKeepsThePreviousRace) {
  TestGame first;
  LevelTenCampaign(first);
  EXPECT_THROW(CampaignLoop(first.Game), KeysExhausted);  // at the first report's pause
  const int firstWeapon = LastRowReading(first.View(), "Weapon Rating 0");
  ASSERT_GE(firstWeapon, 2) << ScreenDump(first.View());
  EXPECT_EQ(RowsOf(first.View(), firstWeapon - 2, 4),
            (Rows{"", "Pirate Numarg of The Infinite", "Weapon Rating 0", "Shield Level 0"}));
  EXPECT_EQ(first.State().RaceName, "");
  EXPECT_EQ(first.State().RaceColour, 0);

  TestGame second;
  LevelTenCampaign(second);
  second.Keys("xfk");                                      // the first fight
  second.Keys("qa");                                       // the next turn
  EXPECT_THROW(CampaignLoop(second.Game), KeysExhausted);  // at the second report's pause
  const int secondWeapon = LastRowReading(second.View(), "Weapon Rating 0");
  ASSERT_GE(secondWeapon, 2) << ScreenDump(second.View());
  EXPECT_EQ(RowsOf(second.View(), secondWeapon - 2, 4),
            (Rows{"", "Pirate Barphaine of The Cartoon", "Weapon Rating 0", "Shield Level -36"}));
  EXPECT_EQ(second.State().Score, 11);
  EXPECT_EQ(second.Random.Asked(), (Draws{9, 9, 60, 15, 20, 9, 9}));
}

}  // namespace
