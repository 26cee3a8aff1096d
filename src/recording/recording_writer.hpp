#pragma once
// Writes a recording line by line as the game is played, so that a run that ends in a crash, a
// signal or a hang-up leaves every key up to the last one read.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/key_event.hpp"
#include "recording/recording.hpp"

// Where a recording goes: a file on disk, the page's memory.
class RecordingOutput {
 public:
  virtual ~RecordingOutput() = default;
  // Writes the text at once. After a failure nothing more is written.
  virtual void Write(std::string_view text) = 0;
  // Why the recording could not be written; empty while all is well.
  virtual std::string Failure() const = 0;
};

class RecordingWriter {
 public:
  // Writes the header at once.
  RecordingWriter(RecordingOutput& output, const RecordingHeader& header);

  // Each key is written as it is read; a line of keys ends after an Enter.
  void Key(KeyEvent key);
  void Turn(const Checkpoint& checkpoint);
  // A load: the file's name, then whether it opened, then what was read of it.
  void Load(std::string_view name);
  void Refused(std::string_view reason);  // of the load or save just written
  void Data(std::string_view bytes);
  void EndOfFile();
  void Unreadable(std::string_view reason);
  void Save(std::string_view name);
  // The end, and the screen it left. For an end the device made, `shows` counts the screens
  // shown since the last key, where a replay ends it too; the game's own end has none (-1).
  void End(GameEnd how, int status, int shows, const Checkpoint& last, const ScreenPicture& screen);

 private:
  void Line(std::string text);
  void EndKeys();

  RecordingOutput& output_;
  std::size_t keysLength_ = 0;  // of the line of keys being written; 0 when none is
};
