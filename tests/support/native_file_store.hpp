#pragma once
// The file store of the system the tests run on: the POSIX file system's, or Windows' in the
// Windows build, so the game's tests that save and load run on both. NativeFolder is the
// store's files in a folder: Windows' store takes the folder itself, since its names hold no
// folder; the POSIX one is handed paths in it.

#include <string>
#include <utility>

#ifdef _WIN32
#include "platform/windows/windows_file_store.hpp"
using NativeFileStore = WindowsFileStore;

struct NativeFolder {
  explicit NativeFolder(std::string folder) : Files(std::move(folder)) {}
  WindowsFileStore Files;
};
#else
#include "platform/posix/disk_file_store.hpp"
#include "recording/session.hpp"
using NativeFileStore = DiskFileStore;

struct NativeFolder {
  explicit NativeFolder(std::string folder) : Files(disk_, std::move(folder)) {}

 private:
  DiskFileStore disk_;  // before Files, which holds it

 public:
  FilesInFolder Files;
};
#endif
