#pragma once
// How a program plays the game on its device and its files: as it is, recorded, replayed, or
// with no delays. Every program plays through here (RunProgram), so a recording made on one
// device replays the same on every other.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "game/file_store.hpp"
#include "game/game.hpp"
#include "recording/closing_word.hpp"
#include "recording/daily_game.hpp"
#include "recording/recording_reader.hpp"
#include "recording/recording_writer.hpp"

struct SessionPlan {
  std::uint64_t Seed = 0;             // of a new game; a replay takes the recording's
  std::optional<CalendarDate> Daily;  // the new game is the day's game of that date
  bool Fast = false;                  // no delays and no tones
  RecordingOutput* Record = nullptr;  // where the game is recorded, if anywhere
  std::string Program;                // the program and its version, for the recording
  RecordingReader* Replay = nullptr;  // the recording to replay, its header read, if any
  FileStore* ReplaySaves = nullptr;   // where a replayed game's saves go; none: nowhere
  Teller Tell;                        // what the recording or the replay says at the end
  std::string Guide;                  // where the player reads how to play
  GameObserver* Watcher = nullptr;    // also told of the game as it goes, if anyone
};

// Plays the game as planned. Never returns: the device ends the run.
[[noreturn]] void PlaySession(ConsoleDevice& device, FileStore& files, const SessionPlan& plan);

// A recording opened to be replayed, its header read.
struct OpenedRecording {
  std::unique_ptr<FileReading> File;
  std::unique_ptr<RecordingReader> Reader;
};

// Reads the header of the recording in `file` (null: it could not be opened, for `reason`).
// Empty readers, with `problem` set, when it cannot be opened or is no recording this program
// replays. `betweenReads` runs before every read of it, during the replay too (it may end the
// run).
OpenedRecording ReadRecordingHeader(std::unique_ptr<FileReading> file, const std::string& reason,
                                    std::function<void()> betweenReads, std::string& problem);
