#pragma once
// Saved games on the file system. A save never damages the file it replaces; a load never
// blocks on a folder, a FIFO or a device, and holds at most a line of the file in memory.

#include <functional>
#include <string>
#include <string_view>

#include "savegame/save_format.hpp"

// Writes `bytes` to a temporary file beside the file `path` names, flushes it to disk and
// renames it over that file, as a careful editor saves: a symbolic link is followed and stays a
// link; the new file keeps the old one's permission bits, and its owner and group where the
// process may give them. A file with other hard links, or in a folder that takes no new file,
// is rewritten in place, still flushed. A file the player may not write is refused, as a plain
// open would refuse it; a folder, a FIFO or a device is never written. Gives an empty text when
// saved, else the reason; no temporary file is ever left behind.
std::string WriteSaveFile(const std::string& path, std::string_view bytes);

struct LoadedFile {
  ReadOutcome Outcome;
  std::string Reason;  // why the file could not be opened or read (Outcome Unreadable)
};

// Opens `path` for reading only, refuses anything but a regular file, reads the saved game and
// closes the file before returning. `betweenReads` runs before every read of the file, and
// again when a signal interrupts one: it may end the run there (the terminal's signals and
// hang-ups), so a read of a huge file or a slow one never holds the game.
LoadedFile ReadSaveFileAt(const std::string& path, const std::function<void()>& betweenReads);

// The system's English text for an errno value, the same in every locale.
std::string SystemReason(int error);
