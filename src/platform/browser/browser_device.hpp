#pragma once
// The web page: the screen model drawn on a canvas, keys from the page's keyboard events and
// typed text, the tone through Web Audio, and every wait handed back to the page's event loop
// (Asyncify), so nothing spins while the game waits. The page's own script (page/) does the
// drawing and the keys; this side hands it the cells and waits on it. What the game writes also
// goes, as the same plain stream of text as `crisis --plain` prints, into the page's log, which
// assistive technology reads: whole lines, a prompt when the game waits for a key, the line
// editor's echo marked as the player's own typing, and each new screen.

#include <array>
#include <cstdint>

#include "console/console.hpp"
#include "console/delay_chain.hpp"
#include "platform/browser/page_contract.hpp"
#include "platform/text/plain_stream.hpp"

class BrowserDevice final : public ConsoleDevice {
 public:
  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Wrote(OutputEvent event) override;
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  // Leaves the last screen to the page, which offers a new game; the run waits for ever.
  [[noreturn]] void EndRun(int status) override;

 private:
  // Hands the page's log what the stream holds, with what it is.
  void SendText(LogNews news);

  // A glyph byte and a colour for every cell, row by row, as the page reads them.
  std::array<std::uint8_t, static_cast<std::size_t>(Screen::Columns* Screen::Rows) * 2> cells_{};
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  DelayChain delays_;
  PlainStream text_{true};
  // The line editor echoes the key it read, alone, before the next wait; so what was written
  // since the last key read (-1 for an extended key) tells the player's typing from the game's.
  enum class SinceKey : std::uint8_t { Nothing, Echo, More };
  int keyRead_ = -1;
  SinceKey sinceKey_ = SinceKey::More;
};
