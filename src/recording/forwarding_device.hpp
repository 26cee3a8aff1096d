#pragma once
// Devices that stand between the console and the real device: each hands on what it does not
// change. The recorder, the replay and the run without delays are made of them.

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.hpp"

class ForwardingDevice : public ConsoleDevice {
 public:
  explicit ForwardingDevice(ConsoleDevice& device) : device_(device) {}

  KeyEvent WaitForKey() override { return device_.WaitForKey(); }
  void Show(const Screen& screen) override { device_.Show(screen); }
  void Wrote(OutputEvent event) override { device_.Wrote(event); }
  void Delay(int milliseconds) override { device_.Delay(milliseconds); }
  void ToneOn(int hertz) override { device_.ToneOn(hertz); }
  void ToneOff() override { device_.ToneOff(); }
  [[noreturn]] void EndRun(int status) override {
    device_.EndRun(status);
    std::abort();  // EndRun never returns
  }
  void Poll() override { device_.Poll(); }
  bool HasPlayer() const override { return device_.HasPlayer(); }
  bool KeyPressed() override { return device_.KeyPressed(); }
  std::string FileSystemName(std::string_view typed) const override {
    return device_.FileSystemName(typed);
  }
  void WhenEnding(EndingListener listener) override { device_.WhenEnding(std::move(listener)); }

 protected:
  ConsoleDevice& Device() { return device_; }
  const ConsoleDevice& Device() const { return device_; }

 private:
  ConsoleDevice& device_;
};

// The game with no delays and no tones (--fast): the briefing at once, a replay at full speed.
// Signals are still acted on where a delay would have been.
class WithoutDelays final : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  void Delay(int /*milliseconds*/) override { Poll(); }
  void ToneOn(int /*hertz*/) override {}
  void ToneOff() override {}
};
