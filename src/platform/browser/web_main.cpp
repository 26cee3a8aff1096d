// Crisis in a web page: the game on the browser's device, saved games in its storage, every
// game recorded for the page to offer, and a recording the player opens replayed.

#include <cstdlib>

#include "console/random.hpp"
#include "platform/browser/browser_device.hpp"
#include "platform/browser/browser_files.hpp"
#include "platform/browser/browser_recording.hpp"
#include "recording/session.hpp"

#ifndef CRISIS_VERSION
#error "CRISIS_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

// A replay of the recording the player opened; one that is none says why and plays nothing.
[[noreturn]] void Replay(BrowserDevice& device, BrowserFileStore& files) {
  WatchedPage watched(device);
  const std::unique_ptr<FileReading> file = PageReplayFile();
  RecordingReader reader(*file, [] {});
  if (!reader.ReadHeader()) {
    TellThePage({.What = ClosingWord::Kind::Problem,
                 .Line = "This is no recording to replay: " + reader.Problem()});
    device.EndRun(1);
  }
  PlaySession(watched, files,
              {.Seed = 0,
               .Fast = PageReplayFast(),
               .Record = nullptr,
               .Program = {},
               .Replay = &reader,
               .ReplaySaves = nullptr,
               .Tell = TellThePage});
}

}  // namespace

int main() {
  BrowserDevice device;
  BrowserFileStore files;
  if (PageHasReplay()) Replay(device, files);
  PageRecording recording;
  PlaySession(device, files,
              {.Seed = TimeOfDaySeed(),
               .Fast = false,
               .Record = &recording,
               .Program = "crisis " CRISIS_VERSION " (web page)",
               .Replay = nullptr,
               .ReplaySaves = nullptr,
               .Tell = TellThePage});
}
