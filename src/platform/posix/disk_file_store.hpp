#pragma once
// The game's files on a POSIX file system. A save never damages the file it replaces; a read
// never blocks on a folder, a FIFO or a device.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "game/file_store.hpp"

class DiskFileStore final : public FileStore {
 public:
  // How long a rewrite in place waits for another game's save of the same file (a save takes
  // one write and one flush) before it gives up with a reason.
  static constexpr std::chrono::milliseconds LockWait{10000};

  explicit DiskFileStore(std::chrono::milliseconds lockWait = LockWait) : lockWait_(lockWait) {}
  // Writes `bytes` to a temporary file beside the file `path` names, flushes it to disk and
  // renames it over that file, as a careful editor saves: a symbolic link is followed and stays
  // a link; the new file keeps the old one's permission bits, and its owner and group where the
  // process may give them. A file with other hard links, or in a folder that takes no new file,
  // is rewritten in place, still flushed: room for the new length is made before an old byte
  // changes, and a write that fails after all puts the old bytes back, so a save that reports
  // failure leaves the file as it was; under the file's lock, so that two games saving it at
  // once leave one whole version. A file the player may not write is refused, as a
  // plain open would refuse it; a folder, a FIFO or a device is never written. No temporary
  // file is ever left behind.
  std::string WriteFile(const std::string& path, std::string_view bytes) override;
  // Opens `path` for reading only and refuses anything but a regular file.
  std::unique_ptr<FileReading> OpenFile(const std::string& path, std::string& reason) override;

 private:
  std::chrono::milliseconds lockWait_;
};

// The files of one folder, where a replay puts the recorded game's saves: each is created inside
// the folder and nowhere else. Names are plain names in it, opened relative to the folder; a
// symbolic link, a file with other hard links, a folder, a FIFO or a device there is refused,
// never followed or written through. A save is a new file, flushed, then renamed over the old
// one, so even a link put in its place meanwhile is replaced, never written through.
std::unique_ptr<FileStore> OpenFolderStore(std::string folder);

// The system's English text for an errno value, the same in every locale.
std::string SystemReason(int error);
