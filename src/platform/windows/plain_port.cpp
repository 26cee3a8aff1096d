#include "platform/windows/plain_port.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/text/plain_device.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/console_session.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/input_bytes.hpp"
#include "platform/windows/wait.hpp"

namespace {

constexpr int kHungUpStatus = 129;

class WindowsPlainPort final : public PlainPort {
 public:
  WindowsPlainPort() : output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    outputIsConsole_ = GetConsoleMode(output_, &mode) != 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (GetConsoleMode(input, &mode) != 0) {
      consoleInput_ = input;
      windows_control::WakeConsoleInput(input);
    } else {
      bytes_ = std::make_unique<InputBytes>(input);
    }
  }

  Came Wait(int milliseconds, std::vector<std::uint8_t>& bytes,
            std::vector<KeyEvent>& keys) override {
    if (consoleInput_ == INVALID_HANDLE_VALUE) return WaitForBytes(milliseconds, bytes);
    if (milliseconds == 0) {
      // With records waiting, a console read takes them without blocking.
      if (RecordsWaiting(consoleInput_).value_or(false)) (void)ReadConsoleKeys(keys);
      return Came::Input;
    }
    return ReadConsoleKeys(keys) ? Came::Input : Came::End;
  }

  // False once nobody reads any more: the pipe's reader has gone. Another failure (a full
  // disk) loses the bytes and the game goes on.
  bool Write(std::string_view bytes) override {
    if (bytes.empty() || output_ == INVALID_HANDLE_VALUE || output_ == nullptr) return true;
    if (outputIsConsole_) {
      WriteToConsole(output_, bytes);
      return true;
    }
    return WriteToFile(bytes);
  }
  bool PersonAtKeys() const override { return consoleInput_ != INVALID_HANDLE_VALUE; }

  // The stream changes nothing of the console; Windows' timer is at its finest meanwhile.
  void Take() override { UseFineTimer(); }
  void GiveBack() override { EndFineTimer(); }

  News TakeNews() override { return windows_control::TakeEnding() >= 0 ? News::End : News::None; }
  void EndAsTold() override { windows_control::EndByControlEvent(); }
  int ToldStatus() const override { return static_cast<int>(windows_control::EndedByControlEvent); }
  void Suspend() override {}  // no stop on Windows
  void SleepTowards(Clock::time_point deadline) override {
    WaitTowards(deadline, windows_control::WakeEvent());
  }
  void EndAsHangUp() override { std::exit(kHungUpStatus); }

 private:
  bool ReadConsoleKeys(std::vector<KeyEvent>& keys) {
    std::array<INPUT_RECORD, 64> records{};
    DWORD count = 0;
    if (ReadConsoleInputW(consoleInput_, records.data(), records.size(), &count) == 0) {
      return false;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      TranslateConsoleKey(
          {key.bKeyDown != 0, key.wVirtualKeyCode, key.wVirtualScanCode,
           static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState, key.wRepeatCount},
          keys);
    }
    return true;
  }

  Came WaitForBytes(int milliseconds, std::vector<std::uint8_t>& bytes) {
    const std::array<HANDLE, 2> waited = {bytes_->Ready(),
                                          static_cast<HANDLE>(windows_control::WakeEvent())};
    const DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    const DWORD woken = WaitForMultipleObjects(waited.size(), waited.data(), FALSE, timeout);
    if (woken == WAIT_TIMEOUT) return Came::Quiet;
    if (woken == WAIT_OBJECT_0 && bytes_->Take(bytes)) return Came::End;
    return Came::Input;
  }

  // False where the output is a pipe whose reader has gone.
  bool WriteToFile(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      const auto length = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 20));
      if (WriteFile(output_, bytes.data() + done, length, &written, nullptr) == 0) {
        // Windows says "the pipe is being closed"; Wine, that no process is on its other end.
        const DWORD error = GetLastError();
        return error != ERROR_NO_DATA && error != ERROR_PIPE_NOT_CONNECTED &&
               error != ERROR_BROKEN_PIPE;
      }
      if (written == 0) return true;
      done += written;
    }
    return true;
  }

  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool outputIsConsole_ = false;
  HANDLE consoleInput_ = INVALID_HANDLE_VALUE;  // when standard input is a console
  std::unique_ptr<InputBytes> bytes_;           // when it is not
};

}  // namespace

std::unique_ptr<ConsoleDevice> OpenPlainText(std::unique_ptr<Speaker> speaker) {
  // The stream changes nothing of the console, so an ending has nothing to put back.
  windows_control::Install(nullptr);
  return std::make_unique<PlainDevice>(std::make_unique<WindowsPlainPort>(), std::move(speaker),
                                       true);
}
