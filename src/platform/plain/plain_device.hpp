#pragma once
// The game as a plain stream of text on standard output, for screen readers, braille
// displays, terminals that cannot move the cursor, and transcripts. Keys come from the terminal
// in its raw mode when standard input is one (left as it was found on every way out), or else
// from standard input's bytes, so a file of keys plays a scripted game; when the game waits
// for a key and none is left, or its output has gone, the run ends as a hang-up does. Delays
// and tones are the real terminal's.

#include <termios.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/delay_chain.hpp"
#include "platform/posix/key_reader.hpp"
#include "platform/sound/speaker.hpp"
#include "platform/text/plain_stream.hpp"

class PlainDevice final : public ConsoleDevice {
 public:
  static std::unique_ptr<PlainDevice> Open(std::unique_ptr<Speaker> speaker);
  ~PlainDevice() override;
  PlainDevice(const PlainDevice&) = delete;
  PlainDevice& operator=(const PlainDevice&) = delete;

  KeyEvent WaitForKey() override;
  // The screen is not drawn: what was written since the last wait goes out instead.
  void Show(const Screen& screen) override;
  void Wrote(OutputEvent event) override { stream_.Take(event); }
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override { speaker_->ToneOn(hertz); }
  void ToneOff() override { speaker_->ToneOff(); }
  [[noreturn]] void EndRun(int status) override;
  // A signal ends the run even inside a long read of a file.
  void Poll() override { ServiceSignals(); }
  // A person types on a terminal; a file of keys is no player.
  bool HasPlayer() const override { return keysFromTerminal_; }
  bool KeyPressed() override;
  // Names go to the file system in the locale's encoding, as the terminal's do.
  std::string FileSystemName(std::string_view typed) const override;

 private:
  using Clock = std::chrono::steady_clock;

  PlainDevice(std::unique_ptr<Speaker> speaker, bool utf8, const termios* terminal);
  void TakeTerminal();
  void GiveTerminalBack();
  void ServiceSignals();
  void WriteOut(const std::string& bytes);
  void Restore();
  [[noreturn]] void HangUp();

  std::unique_ptr<Speaker> speaker_;
  bool utf8_;
  PlainStream stream_;
  KeyReader keys_;
  bool keysFromTerminal_;
  termios original_{};
  DelayChain delays_;
  bool restored_ = false;
};
