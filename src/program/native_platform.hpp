#pragma once
// What the native programs (POSIX, Windows) do alike: their recordings name the program and its
// version, a recording to replay is a file or a link to one, a recording that cannot be
// replayed is refused on standard error, and the closing words are said once the device has
// given the terminal back: a checked replay's summary on standard output (the run's only
// output), every other word on standard error after "crisis: ", where it never mixes with
// plain text's transcript, and last where the game's recording is.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "program/platform.hpp"

class NativePlatform : public Platform {
 public:
  // Registers the closing words with std::atexit, before any device opens, so they are said
  // after the device has given the terminal back, however the run ends. `guide`: where the
  // system keeps the manual.
  explicit NativePlatform(std::string guide);

  std::string ProgramName() const override;
  std::string Guide() const override { return guide_; }
  // A link (IsShareLink) is read from its fragment, a file by the system.
  std::unique_ptr<FileReading> OpenRecording(const std::string& path, std::string& reason) final;
  // The file that is written is named in the closing words.
  std::unique_ptr<RecordingOutput> RecordTo(const std::string& path) final;
  std::unique_ptr<RecordingOutput> KeepGame(const UtcTime& begun, std::uint64_t seed) final;
  void RefuseReplay(const std::string& path, const std::string& problem) override;
  void RefuseRecording(const std::string& path, const std::string& problem) override;
  void Tell(const ClosingWord& word, bool checked) override;

  // Says the closing words kept so far, once: at exit, or where the run ends by a signal, which
  // runs no std::atexit function.
  static void SayClosingWords();

 protected:
  // The system's files: a recording to read, one to write, and a new one in the games folder
  // (whose path goes to `place`).
  virtual std::unique_ptr<FileReading> ReadRecording(const std::string& path,
                                                     std::string& reason) = 0;
  virtual std::unique_ptr<RecordingOutput> WriteRecording(const std::string& path) = 0;
  virtual std::unique_ptr<RecordingOutput> WriteKeptGame(const UtcTime& begun, std::uint64_t seed,
                                                         std::string& place) = 0;

 private:
  std::string guide_;
};

// A path or a link as the messages show it: a link as "the link" (it may be thousands of
// characters long), a path as it is where it is UTF-8 with no control character in it, else
// with every byte but printable ASCII as "?", so that no byte of it reaches the terminal as a
// control.
std::string ShownPath(std::string_view path);
