#pragma once
// The web page as the program uses it: the browser's device, saved games in its storage, every
// game recorded into the page's memory, and a recording the player opened replayed with the
// page watching; what the program has to say goes under the screen.

#include <memory>
#include <optional>

#include "platform/browser/browser_device.hpp"
#include "platform/browser/browser_files.hpp"
#include "platform/browser/browser_recording.hpp"
#include "program/platform.hpp"

class BrowserPlatform final : public Platform {
 public:
  // What the page asks of this run: a game, or the replay of the recording it opened.
  static Options PageOptions();

  ConsoleDevice* OpenDevice(const Options& options) override;
  FileStore& Files() override { return files_; }
  std::unique_ptr<FileReading> OpenRecording(const std::string& path, std::string& reason) override;
  std::unique_ptr<FileStore> FolderStore(const std::string& folder) override;
  std::unique_ptr<RecordingOutput> RecordTo(const std::string& path) override;
  std::string ProgramName() const override;
  void RefuseReplay(const std::string& path, const std::string& problem) override;
  void Tell(const ClosingWord& word, bool checked) override;

  // Ends a run refused before its game: the page keeps its screen and offers a new one.
  [[noreturn]] void EndRun(int status) { device_.EndRun(status); }

 private:
  BrowserDevice device_;
  std::optional<WatchedPage> watched_;
  BrowserFileStore files_;
};
