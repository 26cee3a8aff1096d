#pragma once
// Where the game keeps its files (the saved games). The game reads and writes them through this
// and nothing else, so the game itself calls no operating system: the native program hands it
// the file system, the page the browser's storage, and a replay can hand it the files a
// recording holds. Names are the file system's names for what the player typed
// (Console::FileSystemName).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A file open for reading; closed when destroyed, however the reading ends (a run may end
// inside it, by unwinding).
class FileReading {
 public:
  virtual ~FileReading() = default;
  // What Fill gives when a signal broke the read off: the caller acts on its signals (and may
  // end the run there) and asks again.
  static constexpr std::ptrdiff_t Interrupted = -2;
  // Fills at most `room` bytes at `into`: how many, 0 at the end of the file, -1 when the bytes
  // cannot be read (Reason says why), or Interrupted.
  virtual std::ptrdiff_t Fill(char* into, std::size_t room) = 0;
  // Why the last Fill failed, in the system's English words.
  virtual std::string Reason() const = 0;
};

class FileStore {
 public:
  virtual ~FileStore() = default;
  // Writes the whole file so that a failure leaves any earlier file of that name as it was.
  // An empty text when it is saved, else the reason in the system's English words.
  virtual std::string WriteFile(const std::string& name, std::string_view bytes) = 0;
  // Opens the file for reading without blocking: null, with `reason` set, when it cannot be
  // opened or is not a regular file (a folder, a FIFO, a device).
  virtual std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) = 0;
};
