#pragma once
// The game's files on a Windows file system, saved as a careful editor saves them: a temporary
// file in the same folder, flushed to disk (FlushFileBuffers), then put in place of the old
// one in one step (ReplaceFileW, which keeps the old file's attributes and permissions, or
// MoveFileExW with write-through for a new name). An existing save is never left damaged and no
// temporary file is left behind. Names arrive as UTF-8 (the typed code page 437 name's
// characters) and go to Windows as UTF-16; a name Windows keeps for a device, or with a
// character its file systems refuse, is refused with the reason, for reading too. The files
// are those of the current folder, or of a folder the player named (the recording a replay
// reads); a replay's saves go to a WindowsFolderStore.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "game/file_store.hpp"

class WindowsFileStore final : public FileStore {
 public:
  // The files of `folder` (a path, UTF-8); empty: of the current folder.
  explicit WindowsFileStore(std::string folder = {}) : folder_(std::move(folder)) {}

  // A file the player may not write (read-only) is refused, as a plain create would refuse
  // it. A file with other hard links, or in a folder that takes no new file, is rewritten in
  // place, still flushed. A symbolic link is followed and the file it names replaced.
  std::string WriteFile(const std::string& name, std::string_view bytes) override;
  // Opens the file for reading only and refuses anything but a file on a disk.
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override;

 private:
  std::string folder_;
};

// The files of one folder, where a replay puts the recorded game's saves: each is created inside
// the folder and nowhere else. The folder is held open while a save goes in, so it stays the
// folder named; a symbolic link or junction (any reparse point), a file with other hard links, a
// name that leads out of the folder (as Wine shows a POSIX link), a read-only file, a folder or
// a device there is refused, never followed or written through. A save is a new file, flushed,
// then moved over the old one, so a link put in its place meanwhile is replaced, never written
// through.
std::unique_ptr<FileStore> OpenFolderStore(std::string folder);
