#pragma once
// A stand-in generator that returns given values and records every n asked for.

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <vector>

#include "console/random.hpp"

class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<std::uint16_t> values) : values_(values) {}

  void Seed(std::uint64_t) override { ++seeds_; }
  // The next scripted value, which must lie below n (0 when n is 0).
  std::uint16_t Below(std::uint16_t n) override {
    asked_.push_back(n);
    if (values_.empty()) throw std::logic_error("the scripted generator ran out of values");
    const std::uint16_t value = values_.front();
    values_.pop_front();
    if (n == 0 ? value != 0 : value >= n)
      throw std::logic_error("a scripted value is out of range");
    return value;
  }

  void Add(std::uint16_t value) { values_.push_back(value); }
  const std::vector<std::uint16_t>& Asked() const { return asked_; }
  std::size_t ValuesLeft() const { return values_.size(); }
  int Seeds() const { return seeds_; }

 private:
  std::deque<std::uint16_t> values_;
  std::vector<std::uint16_t> asked_;
  int seeds_ = 0;
};

// The real generator, seeded with a fixed number whatever the game asks.
class FixedSeedRandom final : public RandomSource {
 public:
  explicit FixedSeedRandom(std::uint64_t seed) : fixed_(seed), generator_(seed) {}
  void Seed(std::uint64_t) override { generator_.Seed(fixed_); }
  std::uint16_t Below(std::uint16_t n) override { return generator_.Below(n); }

 private:
  std::uint64_t fixed_;
  Pcg32Random generator_;
};
