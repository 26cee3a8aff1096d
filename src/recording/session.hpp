#pragma once
// How a program plays the game on its device and its files: as it is, recorded, replayed, or
// with no delays. Every program's main (the native one, the page's) plays through here, so a
// recording made on one device replays the same on every other.

#include <cstdint>
#include <memory>
#include <string>

#include "console/console.hpp"
#include "game/file_store.hpp"
#include "recording/closing_word.hpp"
#include "recording/recording_reader.hpp"
#include "recording/recording_writer.hpp"

struct SessionPlan {
  std::uint64_t Seed = 0;             // of a new game; a replay takes the recording's
  bool Fast = false;                  // no delays and no tones
  RecordingOutput* Record = nullptr;  // where the game is recorded, if anywhere
  std::string Program;                // the program and its version, for the recording
  RecordingReader* Replay = nullptr;  // the recording to replay, its header read, if any
  FileStore* ReplaySaves = nullptr;   // where a replayed game's saves go; none: nowhere
  Teller Tell;                        // what the recording or the replay says at the end
};

// Plays the game as planned. Never returns: the device ends the run.
[[noreturn]] void PlaySession(ConsoleDevice& device, FileStore& files, const SessionPlan& plan);

// A recording opened to be replayed, its header read.
struct OpenedRecording {
  std::unique_ptr<FileReading> File;
  std::unique_ptr<RecordingReader> Reader;
};

// Opens the recording in the store and reads its header. Empty readers, with `problem` set,
// when it cannot be opened or is no recording this program replays. `betweenReads` runs before
// every read of it, during the replay too (it may end the run).
OpenedRecording OpenRecording(FileStore& files, const std::string& name,
                              std::function<void()> betweenReads, std::string& problem);

// The store's files in a folder of it: where a replay's saves go when the player names one.
class FilesInFolder final : public FileStore {
 public:
  FilesInFolder(FileStore& files, std::string folder) : files_(files), folder_(std::move(folder)) {}
  std::string WriteFile(const std::string& name, std::string_view bytes) override {
    return files_.WriteFile(folder_ + "/" + name, bytes);
  }
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override {
    return files_.OpenFile(folder_ + "/" + name, reason);
  }

 private:
  FileStore& files_;
  std::string folder_;
};
