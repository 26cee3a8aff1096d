#include "program/session.hpp"

#include <optional>
#include <utility>

#include "campaign/run_game.hpp"
#include "recording/checkpoint.hpp"
#include "recording/forwarding_device.hpp"
#include "recording/recorder.hpp"
#include "recording/replay.hpp"

namespace {

// What the player is told once a game of theirs has ended where the game itself says nothing: a
// wrong verification code ends it with a cleared screen, as its rules say.
class EndWords final : public GameObserver {
 public:
  EndWords(GameObserver* next, std::string guide, Teller tell)
      : next_(next), guide_(std::move(guide)), tell_(std::move(tell)) {}

  void GameBegins(const GameState& state) override {
    if (next_ != nullptr) next_->GameBegins(state);
  }
  void TurnBegins(const GameState& state) override {
    if (next_ != nullptr) next_->TurnBegins(state);
  }
  void GameEnds(const GameState& state) override {
    if (next_ != nullptr) next_->GameEnds(state);
    if (EndOf(state) != GameEnd::WrongCode) return;
    tell_({.What = ClosingWord::Kind::Note,
           .Line = "the code typed was not this campaign's verification code, so the game "
                   "ended, as its rules say. The code is shown when a campaign starts and in "
                   "every status report, letter case and all; How to play explains it (" +
                   guide_ + ")"});
  }

 private:
  GameObserver* next_;
  std::string guide_;
  Teller tell_;
};

// Tells the game's own observer (the recorder, the replay), then whoever else watches.
class Watched final : public GameObserver {
 public:
  Watched(GameObserver& observer, GameObserver* watcher) : observer_(observer), watcher_(watcher) {}

  void GameBegins(const GameState& state) override {
    observer_.GameBegins(state);
    if (watcher_ != nullptr) watcher_->GameBegins(state);
  }
  void TurnBegins(const GameState& state) override {
    observer_.TurnBegins(state);
    if (watcher_ != nullptr) watcher_->TurnBegins(state);
  }
  void GameEnds(const GameState& state) override {
    observer_.GameEnds(state);
    if (watcher_ != nullptr) watcher_->GameEnds(state);
  }

 private:
  GameObserver& observer_;
  GameObserver* watcher_;
};

[[noreturn]] void Play(ConsoleDevice& device, FileStore& files, GameObserver* observer,
                       std::uint64_t seed) {
  Console console(device);
  Pcg32Random random;
  Game game(console, random, files);
  game.Observer = observer;
  RunGame(game, seed);
}

}  // namespace

void PlaySession(ConsoleDevice& device, FileStore& files, const SessionPlan& plan) {
  ConsoleDevice* played = &device;
  std::optional<WithoutDelays> fast;
  if (plan.Fast) played = &fast.emplace(device);
  if (plan.Replay != nullptr) {
    Replay replay(*played, *plan.Replay, plan.ReplaySaves, plan.Tell);
    Watched watched(replay, plan.Watcher);
    Play(replay, replay, &watched, plan.Replay->Header().Seed);
  }
  if (plan.Record != nullptr) {
    Recorder recorder(*played, files, *plan.Record,
                      {.Program = plan.Program, .Seed = plan.Seed, .Daily = plan.Daily}, plan.Tell);
    Watched watched(recorder, plan.Watcher);
    EndWords words(&watched, plan.Guide, plan.Tell);
    Play(recorder, recorder, &words, plan.Seed);
  }
  EndWords words(plan.Watcher, plan.Guide, plan.Tell);
  Play(*played, files, &words, plan.Seed);
}

OpenedRecording ReadRecordingHeader(std::unique_ptr<FileReading> file, const std::string& reason,
                                    std::function<void()> betweenReads, std::string& problem) {
  if (!file) {
    problem = "cannot open it: " + reason;
    return {};
  }
  OpenedRecording opened;
  opened.File = std::move(file);
  opened.Reader = std::make_unique<RecordingReader>(*opened.File, std::move(betweenReads));
  if (!opened.Reader->ReadHeader()) {
    problem = opened.Reader->Problem();
    return {};
  }
  return opened;
}
