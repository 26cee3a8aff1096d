/*
 * Feeds scripted key bytes to the game and turns the screen into text and colours that a test can
 * compare. Time moves only in Delay, so each logged event carries the sum of the delays before it.
 * A script that runs out and a run that ends both leave by an exception, so neither returns to its
 * caller.
 */
#include "support/test_console.hpp"

void TestDevice::AddKeys(std::string_view bytes) {
  for (const char c : bytes) keys_.push_back(static_cast<std::uint8_t>(c));
}

std::uint8_t TestDevice::TakeKey() {
  if (next_ == keys_.size()) {
    std::string message = "the key script ran out after " + std::to_string(next_) + " keys";
    if (shown_ != nullptr) message += "; the screen:\n" + ScreenDump(*shown_);
    throw KeysExhausted(message);
  }
  return keys_[next_++];
}

KeyEvent TestDevice::WaitForKey() {
  const std::uint8_t first = TakeKey();
  if (first != 0) return KeyEvent{false, first};
  // A 0 needs a byte after it: 0 then 81 gives one extended key of 81, and a 0 that ends the
  // script throws.
  return KeyEvent{true, TakeKey()};
}

void TestDevice::Delay(int milliseconds) {
  events_.push_back({DeviceEvent::Kind::Delay, milliseconds, nowMs_});
  nowMs_ += milliseconds;
}

void TestDevice::ToneOn(int hertz) {
  events_.push_back({DeviceEvent::Kind::ToneOn, hertz, nowMs_});
}

void TestDevice::ToneOff() {
  events_.push_back({DeviceEvent::Kind::ToneOff, 0, nowMs_});
}

void TestDevice::EndRun(int status) {
  throw RunEnded{status};
}

std::string RowTrimmed(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  // On a blank row npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenDump(const Screen& screen) {
  std::string dump;
  for (int row = 0; row < Screen::Rows; ++row) dump += RowTrimmed(screen, row) + "\n";
  return dump;
}

Rows RowsOf(const Screen& screen, int first, int count) {
  Rows rows;
  for (int row = first; row < first + count; ++row) rows.push_back(RowTrimmed(screen, row));
  return rows;
}

std::vector<int> RowColours(const Screen& screen, int row, int first, int length) {
  std::vector<int> colours;
  for (int column = first; column < first + length; ++column) {
    colours.push_back(screen.At(row, column).Colour);
  }
  return colours;
}
