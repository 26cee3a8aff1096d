/*
 * Each test puts a game into a known state, queues random draws with Script, runs
 * GenerateEncounter and reads back the state fields together with the bounds the random source was
 * asked for. Together they pin down an order of draws: captain, ship, shields, weapon, where the
 * last two happen only at levels that have a race. The queued values and the recorded bounds must
 * stay in that order, or a value lands in the wrong field.
 */
#include "encounters/encounter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_game.hpp"

namespace {

using Draws = std::vector<std::uint16_t>;

// A spread is the exclusive bound of a draw and a base is what gets added to it. With spread 6 and
// base 23 the shields run from 23 to 28, and with spread 3 and base 4 the weapon runs from 4 to 6.
struct RaceCase {
  std::string Name;
  int Level;
  int Colour;
  int ShieldSpread;
  int ShieldBase;
  int WeaponSpread;
  int WeaponBase;
};

// The race met at each level, with the ranges of its two draws.
// clang-format off
const RaceCase kRaces[] = {
    // name               level colour shields      weapon
    {"Rouge Vulkans",     0,    1,     6,    23,    3,   4},
    {"Mercenaries",       1,    2,     10,   45,    5,   8},
    {"Rouge Furrengiis",  2,    3,     20,   100,   10,  20},
    {"Rouge Cardaisians", 3,    9,     40,   180,   20,  40},
    {"Rouge Klingants",   4,    5,     80,   460,   40,  80},
    {"Rouge Humans",      5,    6,     160,  590,   80,  110},
    {"Rouge Romeulans",   6,    7,     320,  1340,  160, 220},
    {"Romeulans",         7,    8,     640,  1680,  320, 240},
    {"***UNKNOWN***",     8,    4,     1000, 2000,  500, 500},
    {"BORGONS!!!",        9,    15,    2000, 4000,  400, 800},
};
// clang-format on

TEST(GenerateEncounter, EachLevelFromZeroToNineMeetsItsRace) {
  for (const RaceCase& race : kRaces) {
    // Once with the lowest draws and once with the highest, so both ends of each range show.
    for (const bool highest : {false, true}) {
      SCOPED_TRACE("level " + std::to_string(race.Level) + (highest ? " highest" : " lowest"));
      TestGame game;
      auto& s = game.State();
      s.Level = static_cast<std::int16_t>(race.Level);
      // Set beforehand so that the false expected below can only come from the call itself.
      s.EnemyDestroyed = true;
      // The bound is exclusive, so the highest draw is one less than the spread: 5 for a spread of
      // 6, which makes 23 + 5 = 28.
      const int shieldDraw = highest ? race.ShieldSpread - 1 : 0;
      const int weaponDraw = highest ? race.WeaponSpread - 1 : 0;
      Script(game, {4, 2, shieldDraw, weaponDraw});
      GenerateEncounter(game.Game);

      // Comparing the whole list checks the order, the bounds and that no fifth draw is made.
      EXPECT_EQ(game.Random.Asked(), (Draws{9, 9, static_cast<std::uint16_t>(race.ShieldSpread),
                                            static_cast<std::uint16_t>(race.WeaponSpread)}));
      EXPECT_EQ(s.RaceName, race.Name);
      EXPECT_EQ(s.RaceColour, race.Colour);
      EXPECT_EQ(s.EnemyShields, race.ShieldBase + shieldDraw);
      EXPECT_EQ(s.EnemyWeapon, race.WeaponBase + weaponDraw);
      EXPECT_FALSE(s.EnemyDestroyed);
      // The captain draw was 4 and the colour is one more, at level 9 too, where the name is
      // replaced.
      EXPECT_EQ(s.CaptainColour, 5);
      EXPECT_EQ(s.EnemyShipColour, 1);
      // Level 9 replaces both names, yet the two draws of 9 are still made, so later draws keep
      // their places.
      EXPECT_EQ(s.CaptainName, race.Level == 9 ? "LaQuTips of Borgon" : "Pirate Kamlegor");
      EXPECT_EQ(s.EnemyShipName, race.Level == 9 ? "The Mother Collection" : "The Seeker");
    }
  }
}

TEST(GenerateEncounter, CaptainAndShipComeFromTwoIndependentDraws) {
  const std::string captains[] = {"Pirate Numarg",    "Civillian Holisade", "Pirate Chovlinsty",
                                  "Pirate Barphaine", "Pirate Kamlegor",    "Pirate Johnson",
                                  "Pirate Toshlark",  "Pirate Insglar",     "Pirate Charade"};
  const std::string ships[] = {"The Infinite", "The Destroyer",  "The Seeker",
                               "The Seeier",   "The Cartoon",    "The Jacksontown",
                               "The Chaser",   "The Lighthouse", "The Reflection"};
  for (int row = 0; row < 9; ++row) {
    SCOPED_TRACE("captain draw " + std::to_string(row));
    TestGame game;
    game.State().Level = 1;
    // The ship row runs backwards against the captain row, so swapping the two draws shows in each
    // round except the middle one, where both are 4.
    const int shipRow = 8 - row;
    Script(game, {row, shipRow, 0, 0});
    GenerateEncounter(game.Game);
    EXPECT_EQ(game.State().CaptainName, captains[row]);
    // Captain colours run from 1 to 9 with the draw, while the ship's colour stays 1 whichever
    // ship is drawn.
    EXPECT_EQ(game.State().CaptainColour, row + 1);
    EXPECT_EQ(game.State().EnemyShipName, ships[shipRow]);
    EXPECT_EQ(game.State().EnemyShipColour, 1);
  }
}

TEST(GenerateEncounter, TheBorgonCaptainKeepsTheColourOfTheCaptainDraw) {
  for (const int captainDraw : {0, 8}) {
    SCOPED_TRACE(captainDraw);
    TestGame game;
    game.State().Level = 9;
    // The highest draws at level 9: 4000 + 1999 = 5999 shields and 800 + 399 = 1199 weapon. Ship
    // draw 6 would name "The Chaser" at other levels, but here its name is replaced.
    Script(game, {captainDraw, 6, 1999, 399});
    GenerateEncounter(game.Game);
    EXPECT_EQ(game.State().CaptainName, "LaQuTips of Borgon");
    EXPECT_EQ(game.State().CaptainColour, captainDraw + 1);
    EXPECT_EQ(game.State().EnemyShipName, "The Mother Collection");
    EXPECT_EQ(game.State().EnemyShipColour, 1);
    EXPECT_EQ(game.State().EnemyShields, 5999);
    EXPECT_EQ(game.State().EnemyWeapon, 1199);
  }
}

TEST(GenerateEncounter, OutsideLevelsZeroToNineThePreviousRaceStays) {
  // The nearest values outside the range, 10 and -1, and then both ends of a 16-bit integer.
  for (const std::int16_t level :
       {std::int16_t{10}, std::int16_t{-1}, std::int16_t{32767}, std::int16_t{-32768}}) {
    SCOPED_TRACE(level);
    TestGame game;
    auto& s = game.State();
    s.Level = level;
    s.RaceName = "Romeulans";
    s.RaceColour = 8;
    // No race in the table can have negative shields, so -17 surviving shows that the field was
    // left alone.
    s.EnemyShields = -17;
    s.EnemyWeapon = 301;
    s.EnemyDestroyed = true;
    Script(game, {0, 5});
    GenerateEncounter(game.Game);

    // Without a race only the captain and ship are drawn, and a shield or weapon draw would add a
    // third bound here.
    EXPECT_EQ(game.Random.Asked(), (Draws{9, 9}));
    EXPECT_EQ(s.CaptainName, "Pirate Numarg");
    EXPECT_EQ(s.CaptainColour, 1);
    EXPECT_EQ(s.EnemyShipName, "The Jacksontown");
    EXPECT_EQ(s.EnemyShipColour, 1);
    EXPECT_EQ(s.RaceName, "Romeulans");
    EXPECT_EQ(s.RaceColour, 8);
    EXPECT_EQ(s.EnemyShields, -17);
    EXPECT_EQ(s.EnemyWeapon, 301);
    EXPECT_FALSE(s.EnemyDestroyed);
  }
}

TEST(GenerateEncounter, WritesNothingAndReadsNoKey) {
  TestGame game;
  game.Keys("x");
  game.Console.SetTextColour(Colour::Yellow);
  Script(game, {1, 2, 3, 1});
  GenerateEncounter(game.Game);
  // An untouched screen dumps as 25 empty rows.
  EXPECT_EQ(ScreenDump(game.View()), std::string(25, '\n'));
  EXPECT_EQ(game.View().CursorRow(), 0);
  EXPECT_EQ(game.View().CursorColumn(), 0);
  // Yellow, set before the call, is still the colour in force.
  EXPECT_EQ(game.View().Colour(), 14);
  EXPECT_EQ(game.Device.KeysLeft(), 1U);
}

}  // namespace
