#include "program/session.hpp"

#include <optional>
#include <utility>

#include "campaign/run_game.hpp"
#include "recording/forwarding_device.hpp"
#include "recording/recorder.hpp"
#include "recording/replay.hpp"

namespace {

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
    Play(replay, replay, &replay, plan.Replay->Header().Seed);
  }
  if (plan.Record != nullptr) {
    Recorder recorder(*played, files, *plan.Record, {.Program = plan.Program, .Seed = plan.Seed},
                      plan.Tell);
    Play(recorder, recorder, &recorder, plan.Seed);
  }
  Play(*played, files, nullptr, plan.Seed);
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
