// Crisis: a turn-based space-combat game for the text terminal, or as plain text; recorded,
// replayed, or checked against a recording on no device at all.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/random.hpp"
#include "options.hpp"
#include "platform/null/null_device.hpp"
#include "platform/plain/plain_device.hpp"
#include "platform/posix/disk_file_store.hpp"
#include "platform/posix/recording_file.hpp"
#include "platform/posix/standard_descriptors.hpp"
#include "platform/sound/open_speaker.hpp"
#include "platform/terminal/refusal.hpp"
#include "platform/terminal/terminal_device.hpp"
#include "recording/closing_word.hpp"
#include "recording/session.hpp"

namespace {

std::unique_ptr<ConsoleDevice> OpenDevice(const Options& options) {
  if (options.Check) return std::make_unique<NullDevice>();
  if (options.Plain) return PlainDevice::Open(OpenSpeaker());
  auto device = TerminalDevice::Open(OpenSpeaker());
  if (!device) std::fputs(TerminalRefusal().c_str(), stderr);
  return device;
}

}  // namespace

int main(int argc, char** argv) {
  standard_descriptors::OpenClosedOnes();
  Options options;
  if (const auto status = ReadOptions(argc, argv, options)) return *status;
  DiskFileStore files;
  std::unique_ptr<ConsoleDevice> device;
  // A recording that is none is refused before the terminal is taken.
  OpenedRecording replay;
  if (!options.Replay.empty()) {
    std::string problem;
    replay = OpenRecording(
        files, options.Replay,
        [&device] {
          if (device) device->Poll();
        },
        problem);
    if (!replay.Reader) {
      std::fprintf(stderr, "crisis: %s cannot be replayed: %s\n", options.Replay.c_str(),
                   problem.c_str());
      return 1;
    }
  }
  std::atexit(SayClosingWords);
  device = OpenDevice(options);
  if (!device) return 1;
  std::unique_ptr<RecordingFile> recording;
  if (!options.Record.empty()) recording = std::make_unique<RecordingFile>(options.Record);
  DiskFolderStore replaySaves(options.SavesTo);
  PlaySession(
      *device, files,
      {.Seed = options.Seed ? *options.Seed : TimeOfDaySeed(),
       .Fast = options.Fast,
       .Record = recording.get(),
       .Program = ProgramVersion(),
       .Replay = replay.Reader.get(),
       .ReplaySaves = options.SavesTo.empty() ? nullptr : &replaySaves,
       .Tell = [check = options.Check](const ClosingWord& word) { KeepClosingWord(word, check); }});
}
