#pragma once
// The in-memory console for tests: scripted key bytes in, the screen model and a log of
// delays and tones out, on a virtual clock, so no test sleeps and none can hang.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

// Thrown when the game asks for a key the script does not have.
class KeysExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when the game ends its run; carries the exit status.
struct RunEnded {
  int Status = 0;
};

struct DeviceEvent {
  enum class Kind { Delay, ToneOn, ToneOff } What;
  int Value = 0;       // milliseconds or hertz
  long long AtMs = 0;  // virtual time at which it happened
  bool operator==(const DeviceEvent&) const = default;
};

class TestDevice final : public ConsoleDevice {
 public:
  // Key bytes as GetKey delivers them: a 0 byte and the next byte make one extended key.
  void AddKeys(std::string_view bytes);
  void AddKey(std::uint8_t byte) { keys_.push_back(byte); }

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override { shown_ = &screen; }
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  [[noreturn]] void EndRun(int status) override;

  const std::vector<DeviceEvent>& Events() const { return events_; }
  long long NowMs() const { return nowMs_; }
  std::size_t KeysLeft() const { return keys_.size() - next_; }
  std::size_t KeysRead() const { return next_; }

 private:
  std::uint8_t TakeKey();

  std::vector<std::uint8_t> keys_;
  std::size_t next_ = 0;
  std::vector<DeviceEvent> events_;
  long long nowMs_ = 0;
  const Screen* shown_ = nullptr;
};

// The whole screen as 25 rows of text, trailing blanks cut, for failure messages.
std::string ScreenDump(const Screen& screen);
// A row's text with its trailing blanks cut.
std::string RowTrimmed(const Screen& screen, int row);
using Rows = std::vector<std::string>;
// Rows first to first + count - 1, each with its trailing blanks cut.
Rows RowsOf(const Screen& screen, int first, int count);
// The colour of every cell of a row from column first, for the given length.
std::vector<int> RowColours(const Screen& screen, int row, int first, int length);
