#include "console/random.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(Random, BelowZeroGivesZeroAndStillAdvances) {
  Pcg32Random a(7);
  Pcg32Random b(7);
  EXPECT_EQ(a.Below(0), 0);
  b.Next();
  EXPECT_EQ(a.Next(), b.Next());
}

TEST(Random, BelowOneIsAlwaysZero) {
  Pcg32Random random(1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(random.Below(1), 0);
}

TEST(Random, TheArgumentIsReadAsAnUnsignedSixteenBitNumber) {
  Pcg32Random random(3);
  bool aboveSigned = false;
  for (int i = 0; i < 1000; ++i) {
    const std::uint16_t value = RandomBelow(random, -1);  // 65535
    ASSERT_LT(value, 65535);
    aboveSigned = aboveSigned || value > 32767;
  }
  EXPECT_TRUE(aboveSigned);
}

TEST(Random, EveryCallAdvancesTheGenerator) {
  Pcg32Random random(11);
  std::array<std::uint16_t, 8> draws{};
  for (auto& draw : draws) draw = random.Below(60000);
  int repeats = 0;
  for (std::size_t i = 1; i < draws.size(); ++i) repeats += draws[i] == draws[i - 1] ? 1 : 0;
  EXPECT_EQ(repeats, 0);
}

TEST(Random, DrawsAreUniformOverTheRange) {
  Pcg32Random random(2024);
  std::array<int, 10> counts{};
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) ++counts[random.Below(10)];
  for (const int count : counts) {
    EXPECT_NEAR(count, 10000, 500);  // a tenth of the draws, within five standard deviations
  }
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
  Pcg32Random a(99);
  Pcg32Random b(1);
  b.Seed(99);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(a.Below(93), b.Below(93));
}

}  // namespace
