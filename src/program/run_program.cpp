#include "program/run_program.hpp"

#include "console/random.hpp"
#include "platform/null/null_device.hpp"
#include "program/session.hpp"

namespace {

// Where a new game is recorded: the file --record names, or the games folder where it is kept
// (neither goes with a replay).
std::unique_ptr<RecordingOutput> RecordingOf(const Options& options, Platform& platform,
                                             const UtcTime& begun, std::uint64_t seed) {
  if (!options.Record.empty()) return platform.RecordTo(options.Record);
  if (options.Keep) return platform.KeepGame(begun, seed);
  return nullptr;
}

}  // namespace

int RunProgram(const Options& options, Platform& platform) {
  ConsoleDevice* device = nullptr;
  OpenedRecording replay;
  if (!options.Replay.empty()) {
    std::string reason;
    std::unique_ptr<FileReading> file = platform.OpenRecording(options.Replay, reason);
    std::string problem;
    replay = ReadRecordingHeader(
        std::move(file), reason,
        [&device] {
          if (device != nullptr) device->Poll();
        },
        problem);
    if (!replay.Reader) {
      platform.RefuseReplay(options.Replay, problem);
      return 1;
    }
  }
  // A recording is never written over the program's own output.
  if (!options.Record.empty()) {
    if (const std::string problem = platform.RecordingProblem(options.Record); !problem.empty()) {
      platform.RefuseRecording(options.Record, problem);
      return 2;
    }
  }
  NullDevice noDevice;  // for --check
  device = options.Check ? &noDevice : platform.OpenDevice(options);
  if (device == nullptr) return 1;
  // The day's game is the date's, read once with the time its recording is named by.
  const UtcTime begun = platform.Now();
  const std::optional<CalendarDate> daily =
      options.Daily ? std::optional<CalendarDate>(begun.Date) : std::nullopt;
  const std::uint64_t seed = daily          ? DailySeed(*daily)
                             : options.Seed ? *options.Seed
                                            : TimeOfDaySeed();
  const std::unique_ptr<RecordingOutput> recording = RecordingOf(options, platform, begun, seed);
  const std::unique_ptr<FileStore> replaySaves =
      options.SavesTo.empty() ? nullptr : platform.FolderStore(options.SavesTo);
  PlaySession(*device, platform.Files(),
              {.Seed = seed,
               .Daily = daily,
               .Fast = options.Fast,
               .Record = recording.get(),
               .Program = platform.ProgramName(),
               .Replay = replay.Reader.get(),
               .ReplaySaves = replaySaves.get(),
               .Tell = [&platform, checked = options.Check](
                           const ClosingWord& word) { platform.Tell(word, checked); },
               .Guide = platform.Guide(),
               .Watcher = platform.Watcher()});
}
