#pragma once
// Windows as the program uses it: the Win32 console, plain text or no device, the tone through
// waveOut, saved games and recordings on disk under their UTF-16 names, and the closing words
// once the console is given back.

#include <memory>

#include "platform/windows/windows_file_store.hpp"
#include "program/platform.hpp"

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform();

  ConsoleDevice* OpenDevice(const Options& options) override;
  FileStore& Files() override { return files_; }
  // A recording is named by a path; the saves of the game are names in a folder.
  std::unique_ptr<FileReading> OpenRecording(const std::string& path, std::string& reason) override;
  std::unique_ptr<FileStore> FolderStore(const std::string& folder) override;
  std::unique_ptr<RecordingOutput> RecordTo(const std::string& path) override;
  std::string ProgramName() const override;
  void RefuseReplay(const std::string& path, const std::string& problem) override;
  void Tell(const ClosingWord& word, bool checked) override;

 private:
  WindowsFileStore files_;
  std::unique_ptr<ConsoleDevice> device_;
};
