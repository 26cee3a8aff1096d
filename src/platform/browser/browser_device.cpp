#include "platform/browser/browser_device.hpp"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>

// The page's side of the device; `Module.page` is the page object that started this run. The
// bodies are JavaScript.
// clang-format off

// Resolves with the next key: its byte, or 256 + its scan code for an extended key.
EM_ASYNC_JS(int, crisis_wait_key, (), { return await Module.page.nextKey(); });

// Resolves once performance.now() has reached the deadline, in its milliseconds.
EM_ASYNC_JS(void, crisis_wait_until, (double deadline), { await Module.page.waitUntil(deadline); });

EM_JS(void, crisis_show, (const std::uint8_t* cells, int row, int column), {
  Module.page.show(HEAPU8.subarray(cells, cells + 4000), row, column);
});

EM_JS(void, crisis_tone, (int hertz), { Module.page.tone(hertz); });

// Never resolves: the page keeps the last screen and starts a fresh run on the next key.
EM_ASYNC_JS(void, crisis_end, (int status), {
  Module.page.end(status);
  await new Promise(() => {});
});

// clang-format on

namespace {
constexpr int kExtended = 256;
}

KeyEvent BrowserDevice::WaitForKey() {
  delays_.Restart();
  const int key = crisis_wait_key();
  if (key >= kExtended) return {true, static_cast<std::uint8_t>(key - kExtended)};
  return {false, static_cast<std::uint8_t>(key)};
}

void BrowserDevice::Show(const Screen& screen) {
  if (screen.Version() != shownVersion_) {
    shownVersion_ = screen.Version();
    std::size_t at = 0;
    for (int row = 0; row < Screen::Rows; ++row) {
      for (int column = 0; column < Screen::Columns; ++column) {
        const Cell& cell = screen.At(row, column);
        cells_[at++] = cell.Glyph;
        cells_[at++] = cell.Colour;
      }
    }
  }
  // The page compares with what it drew, so an unchanged screen costs no drawing.
  crisis_show(cells_.data(), screen.CursorRow(), screen.CursorColumn());
}

void BrowserDevice::Delay(int milliseconds) {
  // steady_clock is performance.now() here, so the chained deadlines are the page's own.
  const auto deadline =
      delays_.Next(DelayChain::Clock::now(), std::chrono::milliseconds(milliseconds));
  const std::chrono::duration<double, std::milli> sinceStart = deadline.time_since_epoch();
  crisis_wait_until(sinceStart.count());
}

void BrowserDevice::ToneOn(int hertz) {
  crisis_tone(hertz);
}

void BrowserDevice::ToneOff() {
  crisis_tone(0);
}

void BrowserDevice::EndRun(int status) {
  crisis_end(status);
  std::abort();  // not reached: the wait above never ends
}
