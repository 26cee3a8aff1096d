#include "console/delay_chain.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = DelayChain::Clock;

// One step of a run: a delay of Length asked for at AskedAtMs, or a key read (Length < 0).
struct Step {
  long long AskedAtMs;
  int Length;
  long long EndsAtMs;
};
constexpr int kKeyRead = -1;

struct ChainCase {
  const char* Name;
  std::vector<Step> Steps;
};

// Times are milliseconds from an arbitrary moment of the clock; the chain never reads the clock.
const Clock::time_point kOrigin = Clock::time_point{} + std::chrono::hours(1);
Clock::time_point At(long long ms) {
  return kOrigin + milliseconds(ms);
}
long long MsOf(Clock::time_point at) {
  return (at - kOrigin) / milliseconds(1);
}

const std::vector<ChainCase> kChainCases = {
    {"a first delay counts from the moment it is asked for", {{5, 30, 35}}},
    {"drawing between chained delays does not add up",
     // After the first, each character takes 7 ms to draw before its first delay, 2 ms before
     // its second.
     {{0, 30, 30}, {32, 30, 60}, {67, 30, 90}, {92, 30, 120}, {127, 30, 150}, {152, 30, 180}}},
    {"a delay that starts a little late is shortened to keep the rhythm",
     {{0, 30, 30}, {50, 30, 60}, {61, 500, 560}, {560, 30, 590}}},
    {"a delay that starts behind its deadline by no more than the lag returns at once",
     {{0, 30, 30}, {130, 30, 60}, {131, 30, 90}, {132, 30, 120}, {133, 30, 150}}},
    {"a delay far behind its chain starts a new chain",
     {{0, 30, 30}, {131, 30, 161}, {165, 30, 191}}},
    {"a key read restarts the chain, so the text after a pause does not rush",
     {{0, 30, 30}, {30, 30, 60}, {60, kKeyRead, 0}, {4000, 30, 4030}, {4031, 30, 4060}}},
    {"a key read right after a delay still counts the next delay from its start",
     {{0, 30, 30}, {30, kKeyRead, 0}, {31, 30, 61}}},
    {"a zero delay ends at its chain's deadline", {{0, 30, 30}, {31, 0, 30}, {32, 30, 60}}},
};

TEST(DelayChain, DeadlinesFollowTheChainAndRestartAfterReads) {
  for (const auto& chainCase : kChainCases) {
    SCOPED_TRACE(chainCase.Name);
    DelayChain chain;
    for (std::size_t i = 0; i < chainCase.Steps.size(); ++i) {
      const Step& step = chainCase.Steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      if (step.Length == kKeyRead) {
        chain.Restart();
        continue;
      }
      EXPECT_EQ(MsOf(chain.Next(At(step.AskedAtMs), milliseconds(step.Length))), step.EndsAtMs);
    }
  }
}

}  // namespace
