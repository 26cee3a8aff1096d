#pragma once
// Plain text on Windows (crisis --plain), the same stream as on every system: every character
// the game writes, in order, as UTF-8 with a newline at each line end, no colour and no escape
// sequence, for screen readers and transcripts. Keys come from the console's key records where
// standard input is a console, or else from its raw bytes (a file or a pipe of keys, read as
// the POSIX build reads them: a line feed is Enter, a lone Esc is Esc after 100 ms); when the
// game waits for a key and none is left, the run ends with status 129, as a hang-up does
// there. The output goes to the console as its Unicode text, or to a file or pipe as bytes.

#include <windows.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "console/console.hpp"
#include "console/delay_chain.hpp"
#include "platform/sound/speaker.hpp"
#include "platform/text/key_input.hpp"
#include "platform/text/plain_stream.hpp"
#include "platform/windows/input_bytes.hpp"

class WindowsPlainDevice final : public ConsoleDevice {
 public:
  static std::unique_ptr<WindowsPlainDevice> Open(std::unique_ptr<Speaker> speaker);
  ~WindowsPlainDevice() override;
  WindowsPlainDevice(const WindowsPlainDevice&) = delete;
  WindowsPlainDevice& operator=(const WindowsPlainDevice&) = delete;

  KeyEvent WaitForKey() override;
  // The screen is not drawn: what was written since the last wait goes out instead.
  void Show(const Screen& screen) override;
  void Wrote(OutputEvent event) override { stream_.Take(event); }
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override { speaker_->ToneOn(hertz); }
  void ToneOff() override { speaker_->ToneOff(); }
  [[noreturn]] void EndRun(int status) override;
  void Poll() override { ServiceEvents(); }
  // A person types at a console; a file or a pipe of keys is no player.
  bool HasPlayer() const override { return consoleInput_ != INVALID_HANDLE_VALUE; }
  bool KeyPressed() override;

 private:
  using Clock = std::chrono::steady_clock;

  explicit WindowsPlainDevice(std::unique_ptr<Speaker> speaker);
  void ServiceEvents();
  bool ReadConsoleKeys();
  // Waits at most `timeout` milliseconds for bytes; a wait of some length that runs out
  // decides what the decoder holds (a lone Esc), a look without waiting does not.
  bool ReadBytes(DWORD timeout);
  void WriteOut(const std::string& bytes);
  void Restore();
  [[noreturn]] void EndOfInput();

  std::unique_ptr<Speaker> speaker_;
  PlainStream stream_{true};
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool outputIsConsole_ = false;
  HANDLE consoleInput_ = INVALID_HANDLE_VALUE;  // when standard input is a console
  std::unique_ptr<InputBytes> bytes_;           // when it is not
  KeyInput input_{true, true};
  std::deque<KeyEvent> keys_;
  bool ended_ = false;
  DelayChain delays_;
  bool restored_ = false;
};
