#pragma once
// What the native programs (POSIX, Windows) do alike: their recordings name the program and its
// version, a recording that cannot be replayed is refused on standard error, and the closing
// words are said once the device has given the terminal back: a checked replay's summary on
// standard output (the run's only output), every other word on standard error after
// "crisis: ", where it never mixes with plain text's transcript.

#include <string>

#include "program/platform.hpp"

class NativePlatform : public Platform {
 public:
  // Registers the closing words with std::atexit, before any device opens, so they are said
  // after the device has given the terminal back, however the run ends. `guide`: where the
  // system keeps the manual.
  explicit NativePlatform(std::string guide);

  std::string ProgramName() const override;
  std::string Guide() const override { return guide_; }
  void RefuseReplay(const std::string& path, const std::string& problem) override;
  void RefuseRecording(const std::string& path, const std::string& problem) override;
  void Tell(const ClosingWord& word, bool checked) override;

  // Says the closing words kept so far, once: at exit, or where the run ends by a signal, which
  // runs no std::atexit function.
  static void SayClosingWords();

 private:
  std::string guide_;
};
