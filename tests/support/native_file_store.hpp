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
using NativeFileStore = DiskFileStore;

// The disk's files in a folder of it, named by paths there.
class FilesInFolder final : public FileStore {
 public:
  FilesInFolder(FileStore& files, std::string folder) : files_(files), folder_(std::move(folder)) {}
  std::string WriteFile(const std::string& name, std::string_view bytes) override {
    return files_.WriteFile(folder_ + "/" + name, bytes);
  }
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override {
    return files_.OpenFile(folder_ + "/" + name, reason);
  }

 private:
  FileStore& files_;
  std::string folder_;
};

struct NativeFolder {
  explicit NativeFolder(std::string folder) : Files(disk_, std::move(folder)) {}

 private:
  DiskFileStore disk_;  // before Files, which holds it

 public:
  FilesInFolder Files;
};
#endif
