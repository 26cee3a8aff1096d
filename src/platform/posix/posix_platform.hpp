#pragma once
// The POSIX system as the program uses it: the real terminal, plain text or no device, the
// speaker through SDL2 where there is sound, saved games and recordings on disk, and the
// closing words on standard output and standard error once the terminal is given back.

#include <memory>

#include "platform/posix/disk_file_store.hpp"
#include "program/platform.hpp"

class PosixPlatform final : public Platform {
 public:
  PosixPlatform();

  ConsoleDevice* OpenDevice(const Options& options) override;
  FileStore& Files() override { return files_; }
  std::unique_ptr<FileReading> OpenRecording(const std::string& path, std::string& reason) override;
  std::unique_ptr<FileStore> FolderStore(const std::string& folder) override;
  std::unique_ptr<RecordingOutput> RecordTo(const std::string& path) override;
  std::string ProgramName() const override;
  void RefuseReplay(const std::string& path, const std::string& problem) override;
  void Tell(const ClosingWord& word, bool checked) override;

 private:
  DiskFileStore files_;
  std::unique_ptr<ConsoleDevice> device_;
};
