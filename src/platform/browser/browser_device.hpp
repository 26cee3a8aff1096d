#pragma once
// The web page: the screen model drawn on a canvas, keys from the page's keyboard events and
// typed text, the tone through Web Audio, and every wait handed back to the page's event loop
// (Asyncify), so nothing spins while the game waits. The page's own script (page/) does the
// drawing and the keys; this side hands it the cells and waits on it.

#include <array>
#include <cstdint>

#include "console/console.hpp"
#include "console/delay_chain.hpp"

class BrowserDevice final : public ConsoleDevice {
 public:
  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  // Leaves the last screen to the page, which offers a new game; the run waits for ever.
  [[noreturn]] void EndRun(int status) override;

 private:
  // A glyph byte and a colour for every cell, row by row, as the page reads them.
  std::array<std::uint8_t, static_cast<std::size_t>(Screen::Columns* Screen::Rows) * 2> cells_{};
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  DelayChain delays_;
};
