#pragma once
// A player for soak runs: it reads the screen to see what the game asks, answers with random
// or steady keys, and checks after every step what must always hold. Its key supply never
// runs dry; a budget of keys ends the run instead.

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "game/game_state.hpp"

enum class MonkeyPolicy {
  Random,  // any key, any line, often a wrong one
  Steady,  // wins fights, buys upgrades, types the right code
};

struct MonkeyTally {
  long long Keys = 0;
  int Hails = 0;
  int Victories = 0;
  int Defeats = 0;
  int Saves = 0;
  int HighestLevel = 0;
  bool WideShopSeen = false;
};

class MonkeyDevice final : public ConsoleDevice {
 public:
  MonkeyDevice(MonkeyPolicy policy, std::uint64_t seed, long long keyBudget);
  // The state to read and check; the game that owns it is made after its console.
  void Watch(const GameState& state) { state_ = &state; }

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Delay(int) override {}
  void ToneOn(int) override {}
  void ToneOff() override {}
  [[noreturn]] void EndRun(int status) override;

  // Every broken rule seen, with the screen at the time; empty when all held.
  const std::vector<std::string>& Failures() const { return failures_; }
  const MonkeyTally& Tally() const { return tally_; }
  // Ends the run, as a spent budget does, once this many hails have been met.
  void LimitHails(int hails) { hailLimit_ = hails; }
  // Called at every hail with the number met so far; for measurements.
  void OnHail(void (*observer)(int hails)) { hailObserver_ = observer; }

 private:
  enum class Ask { FirstName, ShipName, Code, LoadQuestion, FileName, Hail, Fight, Shop, Pause };

  Ask WhatIsAsked() const;
  void CheckFightOutcome();
  void Fail(const std::string& what);
  void Plan(Ask ask);
  void PlanRandom(Ask ask);
  void PlanSteady(Ask ask);
  void TypeLine(const std::string& line);
  std::string RandomLine(std::size_t longest);
  std::uint8_t RandomKey();
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  MonkeyPolicy policy_;
  std::mt19937_64 random_;
  const GameState* state_ = nullptr;
  long long keysLeft_;
  const Screen* screen_ = nullptr;
  std::deque<KeyEvent> planned_;
  Ask lastAsk_ = Ask::Pause;
  bool outcomeChecked_ = false;
  std::vector<std::string> failures_;
  MonkeyTally tally_;
  int hailLimit_ = -1;
  void (*hailObserver_)(int) = nullptr;
};
