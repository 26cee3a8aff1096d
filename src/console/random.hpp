#pragma once
// The one random generator of a run.

#include <cstdint>

// Where the game's draws come from; tests put a scripted source in its place.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Seeds the generator; called once, at start-up.
  virtual void Seed(std::uint64_t seed) = 0;
  // A number from 0 to n - 1, uniform; n = 0 gives 0. Every call is a draw.
  virtual std::uint16_t Below(std::uint16_t n) = 0;
};

// PCG32 (XSH RR), seeded as its reference implementation seeds it (pcg32_srandom_r): small,
// well known and the same on every standard library and every device, so a seed replays a game.
class Pcg32Random final : public RandomSource {
 public:
  // The game's stream: its increment is PCG's default one, 1442695040888963407.
  static constexpr std::uint64_t GameStream = 721347520444481703ULL;

  explicit Pcg32Random(std::uint64_t seed = 0, std::uint64_t stream = GameStream)
      : increment_((stream << 1U) | 1U) {
    Seed(seed);
  }
  void Seed(std::uint64_t seed) override;
  std::uint16_t Below(std::uint16_t n) override;
  std::uint32_t Next();

 private:
  std::uint64_t increment_;
  std::uint64_t state_ = 0;
};

// A seed taken from the time of day, to the nanosecond.
std::uint64_t TimeOfDaySeed();

// RandomBelow with the argument read as an unsigned 16-bit number (65535 for -1).
inline std::uint16_t RandomBelow(RandomSource& random, long long n) {
  return random.Below(static_cast<std::uint16_t>(n & 0xFFFF));
}

inline void SeedRandomFromClock(RandomSource& random) {
  random.Seed(TimeOfDaySeed());
}
