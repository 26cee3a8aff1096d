#pragma once
// Saved games on the file system. A save never damages the file it replaces; a load never
// blocks on a folder, a FIFO or a device, and holds at most a line of the file in memory.

#include <string>
#include <string_view>

#include "savegame/save_format.hpp"

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`. Gives an empty text when saved, else the reason; on failure `path` is untouched and
// the temporary file is gone.
std::string WriteSaveFile(const std::string& path, std::string_view bytes);

struct LoadedFile {
  ReadOutcome Outcome;
  std::string Reason;  // why the file could not be opened or read (Outcome Unreadable)
};

// Opens `path` for reading only, refuses anything but a regular file, reads the saved game and
// closes the file before returning.
LoadedFile ReadSaveFileAt(const std::string& path);

// The system's English text for an errno value, the same in every locale.
std::string SystemReason(int error);
