/*
 * Applies each piece of output to the screen model and reports it to the device as an event, so
 * both kinds of device stay in step. Waits and delays show the screen first.
 */
#include "console/console.hpp"

#include "console/numbers.hpp"

#include <cstdlib>

namespace {
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
}  // namespace

void Console::WriteText(std::string_view text) {
  for (const char c : text) Put(static_cast<std::uint8_t>(c));
}

void Console::WriteText(std::int16_t number) {
  // The temporary string lives until the call ends, long enough for the view of it.
  WriteText(std::string_view(DecimalText(number)));
}

KeyEvent Console::NextKey() {
  device_.Show(screen_);
  return device_.WaitForKey();
}

std::uint8_t Console::GetKey() {
  // The second half of an extended key is handed over without showing the screen or waiting.
  if (scanCodeWaiting_) {
    scanCodeWaiting_ = false;
    return waitingScanCode_;
  }
  const KeyEvent key = NextKey();
  if (key.Extended) {
    scanCodeWaiting_ = true;
    waitingScanCode_ = key.Code;
    return 0;
  }
  return key.Code;
}

std::string Console::ReadLine(std::size_t limit) {
  // A scan code left over from an extended key that ended an earlier pause is no typing.
  scanCodeWaiting_ = false;
  std::string line;
  for (;;) {
    const KeyEvent key = NextKey();
    if (key.Extended) continue;
    if (key.Code == kEnter) break;
    if (key.Code == kBackspace) {
      if (!line.empty()) {
        // The line, the screen and the device's stream must all lose the character together.
        line.pop_back();
        screen_.StepBack();
        Tell(OutputEvent::Kind::StepBack);
      }
    } else if (key.Code >= 32 && line.size() < LineEditorCapacity) {
      // Control codes and characters past the capacity are dropped without echo.
      line.push_back(static_cast<char>(key.Code));
      Put(key.Code);
    }
  }
  WriteLine();
  // The cut comes after Enter: with a limit of 3, "ABCDE" is echoed whole and returned as "ABC".
  if (line.size() > limit) line.resize(limit);
  return line;
}

void Console::DelayMs(int milliseconds) {
  device_.Show(screen_);
  device_.Delay(milliseconds);
}

void Console::EndRun(int status) {
  device_.Show(screen_);
  device_.EndRun(status);
  std::abort();  // EndRun never returns
}
