// Whole campaigns played by a monkey on the test console, across many seeds, checking after
// every step what must always hold: the cursor on the screen, exactly one side destroyed after
// each fight, shields within their capacity after a victory, and status 0 at every end.

#include <gtest/gtest.h>

#include "campaign/run_game.hpp"
#include "support/memory_file_store.hpp"
#include "support/monkey.hpp"
#include "support/scripted_random.hpp"
#include "support/test_console.hpp"

namespace {

constexpr int kSeeds = 150;

struct SoakRun {
  MonkeyTally Tally;
  std::vector<std::string> Failures;
};

// Plays one run to its end or to the end of its keys. Start, when given, sets the campaign
// directly and plays the turn loop alone.
SoakRun Play(MonkeyPolicy policy, std::uint64_t seed, long long keys,
             void (*start)(GameState&) = nullptr) {
  FixedSeedRandom random(seed);
  MonkeyDevice device(policy, seed * 7919 + 1, keys);
  Console console(device);
  MemoryFileStore files;
  Game game(console, random, files);
  device.Watch(game.State);
  try {
    if (start != nullptr) {
      start(game.State);
      CampaignLoop(game);
      EndProgram(game);
    } else {
      RunGame(game, seed);
    }
  } catch (const RunEnded&) {
  } catch (const KeysExhausted&) {
  }
  return {device.Tally(), device.Failures()};
}

TEST(Soak, RandomKeysBreakNothing) {
  int campaigns = 0;
  for (int seed = 0; seed < kSeeds; ++seed) {
    const SoakRun run = Play(MonkeyPolicy::Random, static_cast<std::uint64_t>(seed), 4000);
    ASSERT_TRUE(run.Failures.empty()) << "seed " << seed << ": " << run.Failures.front();
    campaigns += run.Tally.Hails > 0 ? 1 : 0;
  }
  EXPECT_GT(campaigns, kSeeds / 4);  // the monkey gets past the briefing often enough
}

TEST(Soak, ASteadyPlayerWinsFightsAndClimbsLevels) {
  int highest = 0;
  for (int seed = 0; seed < 40; ++seed) {
    const SoakRun run = Play(MonkeyPolicy::Steady, static_cast<std::uint64_t>(seed), 20000);
    ASSERT_TRUE(run.Failures.empty()) << "seed " << seed << ": " << run.Failures.front();
    highest = std::max(highest, run.Tally.HighestLevel);
  }
  EXPECT_GE(highest, 3);
}

void StartAtLevel(GameState& s, int level) {
  s.FirstName = "High";
  s.ShipName = "Climber";
  s.Code = "Zz9!x";
  s.Level = static_cast<std::int16_t>(level);
  s.MaxShields = 9000;
  s.Shields = 9000;
  s.WeaponLevel = 900;
  s.Torpedoes = 40;
  s.Score = 20000;
  s.Experience = 0;
}

TEST(Soak, CampaignsFromLevelsEightToTwelveReachTheWideShop) {
  using Start = void (*)(GameState&);
  const Start starts[] = {
      [](GameState& s) { StartAtLevel(s, 8); }, [](GameState& s) { StartAtLevel(s, 9); },
      [](GameState& s) { StartAtLevel(s, 10); }, [](GameState& s) { StartAtLevel(s, 11); },
      [](GameState& s) { StartAtLevel(s, 12); }};
  bool wideShop = false;
  for (int seed = 0; seed < 30; ++seed) {
    for (const Start start : starts) {
      for (const auto policy : {MonkeyPolicy::Steady, MonkeyPolicy::Random}) {
        const SoakRun run = Play(policy, static_cast<std::uint64_t>(seed), 3000, start);
        ASSERT_TRUE(run.Failures.empty()) << "seed " << seed << ": " << run.Failures.front();
        wideShop = wideShop || run.Tally.WideShopSeen;
      }
    }
  }
  EXPECT_TRUE(wideShop);
}

}  // namespace
