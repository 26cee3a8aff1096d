#pragma once
// The file store of the system the tests run on: the POSIX file system's, or Windows' in the
// Windows build, so the game's tests that save and load run on both. NativeFolder is the
// system's store of the files in one folder, where a replay's saves go.

#include <string>
#include <utility>

#ifdef _WIN32
#include "platform/windows/windows_file_store.hpp"
using NativeFileStore = WindowsFileStore;

struct NativeFolder {
  explicit NativeFolder(std::string folder) : Files(std::move(folder)) {}
  WindowsFolderStore Files;
};
#else
#include "platform/posix/disk_file_store.hpp"
using NativeFileStore = DiskFileStore;

struct NativeFolder {
  explicit NativeFolder(std::string folder) : Files(std::move(folder)) {}
  DiskFolderStore Files;
};
#endif
