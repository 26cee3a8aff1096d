#pragma once
// A saved game read from the game's file store, holding at most a line of it in memory.

#include <functional>
#include <string>

#include "game/file_store.hpp"
#include "savegame/save_format.hpp"

struct LoadedFile {
  ReadOutcome Outcome;
  std::string Reason;  // why the file could not be opened or read (Outcome Unreadable)
};

// Opens `name` in the store, reads the saved game and closes the file before returning.
// `betweenReads` runs before every read of the file, and again when a signal interrupts one: it
// may end the run there (the devices' signals and hang-ups), so a read of a huge file or a slow
// one never holds the game.
LoadedFile ReadSaveFromStore(FileStore& files, const std::string& name,
                             const std::function<void()>& betweenReads);
