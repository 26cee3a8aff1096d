#pragma once
// A recording written to a file on Windows as the game is played: each piece goes to the system
// through WriteFile at once, so a crash, a Ctrl-C or a closed window loses nothing read before
// it. Only a file on a disk is written, never the console, a pipe or a device (which a name
// such as CON or NUL opens), where a reader could hold the game or end it.

#include <windows.h>

#include <string>
#include <string_view>

#include "recording/recording_writer.hpp"

class WindowsRecordingFile final : public RecordingOutput {
 public:
  // Creates the file the path names (UTF-8), or empties it; a failure is kept for Failure().
  explicit WindowsRecordingFile(const std::string& path);
  ~WindowsRecordingFile() override;
  WindowsRecordingFile(const WindowsRecordingFile&) = delete;
  WindowsRecordingFile& operator=(const WindowsRecordingFile&) = delete;

  void Write(std::string_view text) override;
  std::string Failure() const override { return failure_; }

 private:
  void Fail(std::string reason);

  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string failure_;
};
