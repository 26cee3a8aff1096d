#pragma once
// What a system gives the program: its devices, its files, its recordings' files and its words.
// Each system (POSIX, Windows, the web page) fills one in; RunProgram does the rest, the same
// on every system.

#include <cstdint>
#include <memory>
#include <string>

#include "console/console.hpp"
#include "game/file_store.hpp"
#include "game/game.hpp"
#include "program/options.hpp"
#include "recording/closing_word.hpp"
#include "recording/daily_game.hpp"
#include "recording/recording_writer.hpp"

class Platform {
 public:
  virtual ~Platform() = default;

  // The device the options ask for (plain text, or the system's own screen), which the
  // platform keeps; null, with the reason said, where it cannot be had. (A check replays on no
  // device, which every system has alike.)
  virtual ConsoleDevice* OpenDevice(const Options& options) = 0;
  // Where the player's saved games are.
  virtual FileStore& Files() = 0;
  // The recording a path names, to replay; null, with `reason` set, where it cannot be opened.
  virtual std::unique_ptr<FileReading> OpenRecording(const std::string& path,
                                                     std::string& reason) = 0;
  // The folder a replay's saves go to.
  virtual std::unique_ptr<FileStore> FolderStore(const std::string& folder) = 0;
  // Where a game is recorded: the file a path names.
  virtual std::unique_ptr<RecordingOutput> RecordTo(const std::string& path) = 0;
  // Why the path must not take the recording, before anything is written: it names the
  // program's own output (where plain text's transcript goes). Empty when it may.
  virtual std::string RecordingProblem(const std::string& /*path*/) { return {}; }
  // Where a new game is kept (--keep): a new file of the games folder, named by the time the
  // game began and its seed (KeptGameName), the oldest beyond the last KeptGamesLimit removed.
  // Null where the system keeps its games otherwise (the page).
  virtual std::unique_ptr<RecordingOutput> KeepGame(const UtcTime& begun, std::uint64_t seed) = 0;
  // Who else follows the game as it is played or replayed (the page, for its list of games):
  // told as the recording's observer is. Null: nobody.
  virtual GameObserver* Watcher() { return nullptr; }
  // The time now, in UTC: the day's game takes its date, a kept game its name.
  virtual UtcTime Now() const { return UtcTimeNow(); }
  // The program and its version, as its recordings name it.
  virtual std::string ProgramName() const = 0;
  // Where a player of this system reads how to play.
  virtual std::string Guide() const = 0;

  // A recording that is none, refused before the game starts (the page ends the run there).
  virtual void RefuseReplay(const std::string& path, const std::string& problem) = 0;
  // A file that must not take the recording, refused before the game starts.
  virtual void RefuseRecording(const std::string& /*path*/, const std::string& /*problem*/) {}
  // What the recording or the replay says at the end. `checked`: the replay of --check, whose
  // summary is all the run shows.
  virtual void Tell(const ClosingWord& word, bool checked) = 0;
};
