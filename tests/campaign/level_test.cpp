/*
 * Runs LevelUp on a scripted game and checks the draws it asks for, the ship it leaves and the two
 * lines it prints. Each run needs two draws, capacity first and weapon second, and one key for the
 * pause.
 */
#include <gtest/gtest.h>

#include <vector>

#include "campaign/run_game.hpp"
#include "support/test_game.hpp"

namespace {

// A ship before and after a level gain: what it had, the two draws (below the old capacity,
// then below 10), and what it has after.
struct LevelCase {
  const char* Name;
  std::int16_t Level, Experience, MaxShields, WeaponLevel, Torpedoes;
  std::uint16_t ShieldDraw, WeaponDraw;
  std::int16_t NewExperience, NewMaxShields, NewWeaponLevel, NewTorpedoes;
};

TEST(LevelUp, GrowsTheShipByTheNewLevelAndTheTwoDraws) {
  const LevelCase cases[] = {
      {"a level 0 ship of 160 experience", 0, 160, 40, 10, 5, 7, 3, -140, 113, 22, 9},
      {"a negative weapon level is halved toward zero; shields can shrink", 2, 0, 1000, -5, 0, 999,
       9, -600, 321, 18, 4},
      {"a capacity of zero or below is read unsigned", 0, 0, -1, 0, 0, 65534, 0, -300, 81, 4, 4},
      {"numbers wrap at sixteen bits", 0, -32700, 0, 0, 32765, 0, 0, 32536, 80, 4, -32767},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TestGame game;
    auto& s = game.State();
    s.Level = c.Level;
    s.Experience = c.Experience;
    s.MaxShields = c.MaxShields;
    // Differs from all the expected capacities, so the later check proves the shields were
    // refilled.
    s.Shields = 12;
    s.WeaponLevel = c.WeaponLevel;
    s.Torpedoes = c.Torpedoes;
    Script(game, {c.ShieldDraw, c.WeaponDraw});
    game.Keys("x");
    LevelUp(game.Game);

    // The first limit is the old capacity as unsigned 16 bits: -1 asks below 65535, and the draw
    // 65534 leaves 1, giving 80 + 1 = 81.
    EXPECT_EQ(game.Random.Asked(),
              (std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.MaxShields), 10}));
    EXPECT_EQ(s.Level, c.Level + 1);
    EXPECT_EQ(s.Experience, c.NewExperience);
    EXPECT_EQ(s.MaxShields, c.NewMaxShields);
    EXPECT_EQ(s.Shields, s.MaxShields);
    // In the first case 10 + 5 (its half) + 3 (the draw) + 4 gives 22.
    EXPECT_EQ(s.WeaponLevel, c.NewWeaponLevel);
    EXPECT_EQ(s.Torpedoes, c.NewTorpedoes);
    EXPECT_EQ(s.LastKey, 'x');
  }
}

TEST(LevelUp, SaysSoInYellow) {
  TestGame game;
  Script(game, {0, 0});
  game.Keys("k");
  LevelUp(game.Game);
  EXPECT_EQ(RowTrimmed(game.View(), 0), "You have just gained a level.");
  EXPECT_EQ(RowTrimmed(game.View(), 1), "You are now on level 1");
  EXPECT_EQ(game.View().At(0, 0).Colour, 14);
  // Column 21 holds the level digit, so the number is yellow too.
  EXPECT_EQ(game.View().At(1, 21).Colour, 14);
}

}  // namespace
