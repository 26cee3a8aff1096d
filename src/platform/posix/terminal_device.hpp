#pragma once
// The real terminal: the screen model drawn on a black background in the standard text
// colours through the terminal's own description (terminfo), keys read raw and decoded to DOS
// bytes, signals and resizes handled, and the terminal left as it was found on every way out.

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/delay_chain.hpp"
#include "platform/posix/standard_input.hpp"
#include "platform/posix/terminfo.hpp"
#include "platform/sound/speaker.hpp"
#include "platform/text/key_reader.hpp"

class TerminalDevice final : public ConsoleDevice {
 public:
  // Null when standard input or output is not a terminal, or the terminal type is unknown.
  static std::unique_ptr<TerminalDevice> Open(std::unique_ptr<Speaker> speaker);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override { speaker_->ToneOn(hertz); }
  void ToneOff() override { speaker_->ToneOff(); }
  [[noreturn]] void EndRun(int status) override;
  void Poll() override;
  bool HasPlayer() const override { return true; }
  bool KeyPressed() override;
  // UTF-8 in a UTF-8 locale; elsewhere the bytes as typed (only ASCII can be typed there).
  std::string FileSystemName(std::string_view typed) const override;

 private:
  using Clock = std::chrono::steady_clock;

  TerminalDevice(std::unique_ptr<Speaker> speaker, bool utf8, TerminalDescription description);
  void TakeTerminal();
  void GiveTerminalBack();
  void ServiceSignals();
  void MeasureTerminal();
  bool TooSmall() const;
  void Draw();
  void Restore();
  void Write(const std::string& bytes);
  [[noreturn]] void HangUp();
  [[noreturn]] void EndBySignal(int signal);

  std::unique_ptr<Speaker> speaker_;
  bool utf8_;
  StandardInput input_;
  KeyReader keys_;
  ScreenRenderer renderer_;
  std::string enter_;
  std::string leave_;
  const Screen* screen_ = nullptr;
  std::uint64_t drawnVersion_ = 0;
  bool showingTooSmall_ = false;
  int rows_ = 0;
  int columns_ = 0;
  DelayChain delays_;
  bool restored_ = false;
};
