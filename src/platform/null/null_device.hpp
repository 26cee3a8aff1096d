#pragma once
// No device at all: nothing is drawn, nothing sounds, no time passes and no key comes. A replay
// checks a recording on it (crisis --replay FILE --check) as fast as the game can play.

#include "console/console.hpp"

class NullDevice final : public ConsoleDevice {
 public:
  // No key ever comes: the run ends as a hang-up does (status 129), as keys that run out do.
  KeyEvent WaitForKey() override;
  void Show(const Screen& /*screen*/) override {}
  void Delay(int /*milliseconds*/) override {}
  void ToneOn(int /*hertz*/) override {}
  void ToneOff() override {}
  [[noreturn]] void EndRun(int status) override;
};
