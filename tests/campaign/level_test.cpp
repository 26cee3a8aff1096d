#include <gtest/gtest.h>

#include "campaign/run_game.hpp"
#include "support/test_game.hpp"

namespace {

TEST(LevelUp, ALevel0ShipOf160ExperienceReachesLevel1) {
  TestGame game;
  auto& s = game.State();
  s.Experience = 160;
  s.MaxShields = 40;
  s.Shields = 12;
  s.WeaponLevel = 10;
  s.Torpedoes = 5;
  game.Random.Add(7);  // r1, below the old capacity
  game.Random.Add(3);  // r2, below 10
  game.Keys("x");
  LevelUp(game.Game);

  EXPECT_EQ(game.Random.Asked(), (std::vector<std::uint16_t>{40, 10}));
  EXPECT_EQ(s.Level, 1);
  EXPECT_EQ(s.Experience, -140);
  EXPECT_EQ(s.MaxShields, 113);
  EXPECT_EQ(s.Shields, s.MaxShields);
  EXPECT_EQ(s.WeaponLevel, 22);
  EXPECT_EQ(s.Torpedoes, 9);
  EXPECT_EQ(s.LastKey, 'x');
  EXPECT_EQ(RowTrimmed(game.View(), 0), "You have just gained a level.");
  EXPECT_EQ(RowTrimmed(game.View(), 1), "You are now on level 1");
  EXPECT_EQ(game.View().At(0, 0).Colour, 14);
  EXPECT_EQ(game.View().At(1, 21).Colour, 14);
}

TEST(LevelUp, NegativeWeaponLevelIsHalvedTowardZeroAndShieldsCanShrink) {
  TestGame game;
  auto& s = game.State();
  s.Level = 2;  // becomes 3: growth 16, shield growth 320
  s.MaxShields = 1000;
  s.WeaponLevel = -5;
  game.Random.Add(999);
  game.Random.Add(9);
  game.Keys("k");
  LevelUp(game.Game);
  EXPECT_EQ(s.MaxShields, 321);
  EXPECT_EQ(s.Shields, 321);
  EXPECT_EQ(s.WeaponLevel, 18);
  EXPECT_EQ(s.Experience, -600);
}

TEST(LevelUp, ACapacityOfZeroOrBelowIsReadUnsigned) {
  TestGame game;
  game.State().MaxShields = -1;
  game.Random.Add(65534);
  game.Random.Add(0);
  game.Keys("k");
  LevelUp(game.Game);
  EXPECT_EQ(game.Random.Asked().front(), 65535);
  EXPECT_EQ(game.State().MaxShields, 81);
}

TEST(LevelUp, NumbersWrapAtSixteenBits) {
  TestGame game;
  auto& s = game.State();
  s.Torpedoes = 32765;
  s.Experience = -32700;
  game.Random.Add(0);
  game.Random.Add(0);
  game.Keys("k");
  LevelUp(game.Game);
  EXPECT_EQ(s.Torpedoes, -32767);
  EXPECT_EQ(s.Experience, 32536);
}

}  // namespace
