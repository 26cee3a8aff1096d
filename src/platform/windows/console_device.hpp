#pragma once
// The Win32 console: the screen model drawn in a screen buffer of the game's own, through
// virtual-terminal sequences where the console takes them and the console API's cells
// otherwise, in the sixteen text colours on black; keys read as the console's key records and
// turned into DOS keys; the window's size followed (a window too small shows how to make it
// larger); and the console given back as it was found on every way out: the game's own ends,
// Ctrl-C, Ctrl-Break, the window closed, and a crash.

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "console/console.hpp"
#include "console/delay_chain.hpp"
#include "platform/sound/speaker.hpp"
#include "platform/windows/console_output.hpp"
#include "platform/windows/console_session.hpp"

class WindowsConsoleDevice final : public ConsoleDevice {
 public:
  // Null when standard input or output is not a console.
  static std::unique_ptr<WindowsConsoleDevice> Open(
      std::unique_ptr<Speaker> speaker, ConsoleDrawing drawing = ConsoleDrawing::Automatic);
  // Whether standard input and output are both a console.
  static bool ConsolePresent();
  ~WindowsConsoleDevice() override;
  WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
  WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override { speaker_->ToneOn(hertz); }
  void ToneOff() override { speaker_->ToneOff(); }
  [[noreturn]] void EndRun(int status) override;
  void Poll() override;
  // A person at the console presses the keys.
  bool HasPlayer() const override { return true; }
  bool KeyPressed() override;

  bool VirtualTerminal() const { return session_->VirtualTerminal(); }

 private:
  using Clock = std::chrono::steady_clock;

  WindowsConsoleDevice(std::unique_ptr<Speaker> speaker, std::unique_ptr<ConsoleSession> session);
  void ServiceEvents();
  // Reads the records the console holds (all of them, waiting for one when `wait`); keys go
  // to the queue, a size change redraws. False when the console has gone.
  bool ReadRecords(bool wait);
  void FollowWindow();
  bool TooSmall() const;
  void Draw();
  void Restore();
  [[noreturn]] void EndOfInput();

  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<ConsoleSession> session_;
  std::unique_ptr<ConsoleOutput> output_;
  ConsoleSession::Window window_;
  std::deque<KeyEvent> keys_;
  const Screen* screen_ = nullptr;
  std::uint64_t drawnVersion_ = 0;
  bool showingTooSmall_ = false;
  DelayChain delays_;
  bool restored_ = false;
};
