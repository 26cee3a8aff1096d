#include "program/run_program.hpp"

#include "console/random.hpp"
#include "platform/null/null_device.hpp"
#include "program/session.hpp"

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
  const std::unique_ptr<RecordingOutput> recording =
      options.Record.empty() ? nullptr : platform.RecordTo(options.Record);
  const std::unique_ptr<FileStore> replaySaves =
      options.SavesTo.empty() ? nullptr : platform.FolderStore(options.SavesTo);
  PlaySession(*device, platform.Files(),
              {.Seed = options.Seed ? *options.Seed : TimeOfDaySeed(),
               .Fast = options.Fast,
               .Record = recording.get(),
               .Program = platform.ProgramName(),
               .Replay = replay.Reader.get(),
               .ReplaySaves = replaySaves.get(),
               .Tell = [&platform, checked = options.Check](
                           const ClosingWord& word) { platform.Tell(word, checked); },
               .Guide = platform.Guide()});
}
