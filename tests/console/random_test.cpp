/*
 * Pins the random generator to exact outputs and checks the rules of its bounded draws. Next gives
 * raw 32-bit outputs, and Below turns the same stream into a number under a limit, so each call
 * moves the state and the order of calls decides the results. The seeds are fixed, so a run either
 * passes every time or fails every time.
 */
#include "console/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// The generator follows PCG32's reference implementation: seeded with 42 on stream 54, it gives
// the reference's published first outputs.
TEST(Random, FollowsThePublishedPcg32Outputs) {
  Pcg32Random reference(42, 54);
  for (const std::uint32_t expected :
       {0xa15c02b7U, 0x7b47f409U, 0xba1d3330U, 0x83d2f293U, 0xbfa4784bU, 0xcbed606eU}) {
    EXPECT_EQ(reference.Next(), expected);
  }
}

// Recordings replay a game from its seed: these outputs of the game's stream must never change.
TEST(Random, TheGamesDrawsForASeedNeverChange) {
  struct SeedCase {
    std::uint64_t Seed;
    std::array<std::uint32_t, 4> Outputs;
    std::array<std::uint16_t, 4> Draws;  // below 65535, 93, 10 and 1000, after the outputs
  };
  const SeedCase cases[] = {
      {0, {0xe823a24e, 0x7a7ecbd9, 0x89fd6c06, 0xae646aa8}, {50818, 35, 1, 737}},
      {1, {0x54352d7f, 0x6ac20236, 0x0768dd4c, 0x75560a43}, {5304, 89, 9, 110}},
      {2026, {0x54fac1b2, 0x368e5e11, 0x3d4f7d07, 0x99b4aa82}, {51156, 29, 3, 717}},
      {UINT64_MAX, {0xd9313036, 0xcd4b6992, 0x7b8ec69e, 0x999dd010}, {5626, 42, 9, 399}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Seed);
    Pcg32Random random(c.Seed);
    // The raw outputs must be taken first: the expected draws continue the stream from its fifth
    // output.
    for (const std::uint32_t output : c.Outputs) EXPECT_EQ(random.Next(), output);
    const std::array<std::uint16_t, 4> limits = {65535, 93, 10, 1000};
    for (std::size_t i = 0; i < limits.size(); ++i) EXPECT_EQ(random.Below(limits[i]), c.Draws[i]);
  }
}

TEST(Random, BelowZeroGivesZeroAndStillAdvances) {
  Pcg32Random a(7);
  Pcg32Random b(7);
  // One generator draws below zero while its twin discards one output; their next outputs agree
  // only if the draw used up exactly one.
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
    // Converting -1 to sixteen unsigned bits gives 65535, so values run up to 65534. Seeing one
    // above 32767 shows that the upper half is reachable.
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
  // Counts equal neighbours among the eight draws; a generator that stood still would give seven.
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
    // The deviation of one count is the square root of 100000 * 0.1 * 0.9, about 95, and five of
    // them make about 474.
    EXPECT_NEAR(count, 10000, 500);  // a tenth of the draws, within five standard deviations
  }
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
  Pcg32Random a(99);
  Pcg32Random b(1);
  // Starting from another seed shows that Seed replaces the earlier state, matching a generator
  // constructed with 99.
  b.Seed(99);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(a.Below(93), b.Below(93));
}

}  // namespace
