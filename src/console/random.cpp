/*
 * Generates the game's random numbers: Next steps a 64-bit state and scrambles the old one into 32
 * bits, and Below reduces those to a range without bias.
 */
#include "console/random.hpp"

#include <chrono>

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
}  // namespace

void Pcg32Random::Seed(std::uint64_t seed) {
  // The order of these four steps decides the whole sequence; changing it would break replays from
  // a seed.
  state_ = 0;
  Next();
  state_ += seed;
  Next();
}

std::uint32_t Pcg32Random::Next() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto rotation = static_cast<std::uint32_t>(old >> 59U);
  // The mask turns a shift by 32, undefined when rotation is 0, into a shift by 0.
  return (xorShifted >> rotation) | (xorShifted << ((32U - rotation) & 31U));
}

std::uint16_t Pcg32Random::Below(std::uint16_t n) {
  // Drawn before the test for 0, so that call advances the generator too.
  const std::uint32_t first = Next();
  if (n == 0) return 0;
  // Rejection keeps the draw uniform: values in the short last stretch are drawn again.
  const auto limit = static_cast<std::uint32_t>(0x1'0000'0000ULL - (0x1'0000'0000ULL % n));
  // For n = 10 the limit is 4294967290, and the last six values are drawn again. When n is a power
  // of two the limit wraps to 0, meaning nothing is rejected.
  std::uint32_t value = first;
  while (limit != 0 && value >= limit) value = Next();
  return static_cast<std::uint16_t>(value % n);
}

std::uint64_t TimeOfDaySeed() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count());
}
