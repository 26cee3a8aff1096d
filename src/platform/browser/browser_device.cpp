#include "platform/browser/browser_device.hpp"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>

#include "platform/browser/page_contract.hpp"

// The page's side of the device; `Module.page` is the page object that started this run
// (page_contract.hpp). The bodies are JavaScript.
// clang-format off

// Resolves with the next key: its byte, or ExtendedKey + its scan code for an extended key.
EM_ASYNC_JS(int, crisis_wait_key, (), { return await Module.page.nextKey(); });

// Resolves once performance.now() has reached the deadline, in its milliseconds.
EM_ASYNC_JS(void, crisis_wait_until, (double deadline), { await Module.page.waitUntil(deadline); });

EM_JS(void, crisis_show, (const std::uint8_t* cells, int length, int row, int column), {
  Module.page.show(HEAPU8.subarray(cells, cells + length), row, column);
});

EM_JS(void, crisis_tone, (int hertz), { Module.page.tone(hertz); });

// The plain stream's UTF-8 text for the page's log, and what it is.
EM_JS(void, crisis_log, (const char* text, int length, int news), {
  Module.page.log(HEAPU8.subarray(text, text + length), news);
});

// Never resolves: the page keeps the last screen and starts a fresh run on the next key.
EM_ASYNC_JS(void, crisis_end, (int status), {
  Module.page.end(status);
  await new Promise(() => {});
});

// clang-format on

KeyEvent BrowserDevice::WaitForKey() {
  delays_.Restart();
  // The line so far is the prompt: the page reads it out now.
  crisis_log(nullptr, 0, static_cast<int>(LogNews::WaitingForKey));
  const int key = crisis_wait_key();
  sinceKey_ = SinceKey::Nothing;
  keyRead_ = key >= ExtendedKey ? -1 : key;
  if (key >= ExtendedKey) return {true, static_cast<std::uint8_t>(key - ExtendedKey)};
  return {false, static_cast<std::uint8_t>(key)};
}

void BrowserDevice::Wrote(OutputEvent event) {
  const bool echo = sinceKey_ == SinceKey::Nothing && event.What == OutputEvent::Kind::Glyph &&
                    event.Glyph == keyRead_;
  sinceKey_ = echo ? SinceKey::Echo : SinceKey::More;
  text_.Take(event);
  // The stream marks a new screen only as an empty line; the log starts a new group there.
  if (event.What == OutputEvent::Kind::Clear) SendText(LogNews::NewScreen);
}

void BrowserDevice::SendText(LogNews news) {
  const std::string text = text_.Flush();
  if (text.empty() && news != LogNews::NewScreen) return;
  crisis_log(text.data(), static_cast<int>(text.size()), static_cast<int>(news));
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
  crisis_show(cells_.data(), static_cast<int>(cells_.size()), screen.CursorRow(),
              screen.CursorColumn());
  // Show comes before every wait, so the text so far reaches the log before the game waits.
  SendText(sinceKey_ == SinceKey::Echo ? LogNews::Typed : LogNews::Text);
  sinceKey_ = SinceKey::More;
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
