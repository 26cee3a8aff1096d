#pragma once
// A recording written to a file on a POSIX file system as the game is played: each piece goes
// to the system at once, so a crash or a signal loses nothing read before it. Only a regular
// file is written (never a FIFO or a device, where a reader could hold the game or end it).

#include <string>
#include <string_view>

#include "recording/recording_writer.hpp"

class RecordingFile final : public RecordingOutput {
 public:
  // Creates the file, or empties it; a failure is kept for Failure().
  explicit RecordingFile(const std::string& path);
  ~RecordingFile() override;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  void Write(std::string_view text) override;
  std::string Failure() const override { return failure_; }

 private:
  void Fail(std::string reason);

  int fd_ = -1;
  std::string failure_;
};
