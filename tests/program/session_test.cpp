// The session's watcher: whoever else follows a game (the page, for its list of games) is told
// of its beginning, every turn and its end, with the state that holds the names, as the game is
// played as it is, recorded and replayed; and the recording is the same with a watcher or
// without.

#include "program/session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_store.hpp"
#include "support/recording_support.hpp"
#include "support/test_console.hpp"

namespace {

// A new campaign of seed 7 whose ship is destroyed in its second fight.
constexpr const char* kDestroyedKeys = "knAnna\rNova\rkTZ#l|\rka ffff akffffk";

// What the watcher was told, in order: "begins", "turn N level L score S" and "ends", with the
// names as the state had them then.
class Watcher final : public GameObserver {
 public:
  void GameBegins(const GameState& /*state*/) override { Told.emplace_back("begins"); }
  void TurnBegins(const GameState& state) override {
    Told.push_back("turn " + state.FirstName + " " + state.ShipName + " level " +
                   std::to_string(state.Level) + " score " + std::to_string(state.Score));
  }
  void GameEnds(const GameState& state) override {
    Told.push_back("ends " + state.FirstName + " " + state.ShipName);
  }
  std::vector<std::string> Told;
};

void Play(SessionPlan plan, const std::string& keys) {
  plan.Tell = [](const ClosingWord&) {};
  TestDevice device;
  device.AddKeys(keys);
  MemoryFileStore files;
  try {
    PlaySession(device, files, plan);
  } catch (const RunEnded&) {
  }
}

const std::vector<std::string> kWatched = {"begins", "turn Anna Nova level 0 score 0",
                                           "turn Anna Nova level 0 score 1", "ends Anna Nova"};

// A plan with no delays: seed 7, recorded to `record`, or replaying `replay`.
SessionPlan FastPlan(RecordingOutput* record, RecordingReader* replay) {
  SessionPlan plan;
  plan.Seed = 7;
  plan.Fast = true;
  plan.Record = record;
  plan.Program = "crisis 1.0.0";
  plan.Replay = replay;
  return plan;
}

TEST(SessionWatcher, IsToldOfAGamePlayedRecordedAndReplayed) {
  StringOutput plain;
  Play(FastPlan(&plain, nullptr), kDestroyedKeys);
  StringOutput watchedOutput;
  StringReading file(plain.Text());
  RecordingReader reader(file, [] {});
  ASSERT_TRUE(reader.ReadHeader()) << reader.Problem();
  const struct {
    std::string What;
    SessionPlan Plan;
  } cases[] = {
      {"played", FastPlan(nullptr, nullptr)},
      {"recorded", FastPlan(&watchedOutput, nullptr)},
      {"replayed", FastPlan(nullptr, &reader)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Watcher watcher;
    SessionPlan plan = c.Plan;
    plan.Watcher = &watcher;
    Play(plan, c.What == "replayed" ? "" : kDestroyedKeys);
    EXPECT_EQ(watcher.Told, kWatched);
  }
  EXPECT_EQ(watchedOutput.Text(), plain.Text());
}

}  // namespace
