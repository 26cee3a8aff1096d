#pragma once
// The real terminal, on ncursesw: the screen model drawn on a black background in the
// standard text colours, keys read raw and decoded to DOS bytes, signals and resizes handled,
// and the terminal left as it was found on every way out.

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/delay_chain.hpp"
#include "console/key_decoder.hpp"
#include "console/speaker.hpp"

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

 private:
  using Clock = std::chrono::steady_clock;

  TerminalDevice(std::unique_ptr<Speaker> speaker, bool utf8);
  void SetUpColours();
  void ServiceSignals();
  void ReadInput();
  void MeasureTerminal();
  void Draw(bool everything);
  void DrawCell(int terminalRow, int column, const Cell& cell);
  void DrawTooSmall();
  void Restore();
  [[noreturn]] void EndOfInput();

  std::unique_ptr<Speaker> speaker_;
  bool utf8_;
  KeyDecoder decoder_;
  std::deque<KeyEvent> keys_;
  const Screen* screen_ = nullptr;
  std::uint64_t drawnVersion_ = 0;
  std::array<Cell, static_cast<std::size_t>(Screen::Columns* Screen::Rows)> drawnCells_{};
  int drawnFirstRow_ = -1;
  int rows_ = 0;
  int columns_ = 0;
  std::array<int, 16> colourPairs_{};
  std::array<unsigned, 16> colourAttributes_{};
  DelayChain delays_;
  bool restored_ = false;
};
