#include "platform/windows/plain_device.hpp"

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/windows/console_keys.hpp"
#include "platform/windows/console_session.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/wait.hpp"
#include "platform/windows/wide_text.hpp"

namespace {
constexpr int kHungUpStatus = 129;
}  // namespace

std::unique_ptr<WindowsPlainDevice> WindowsPlainDevice::Open(std::unique_ptr<Speaker> speaker) {
  // The stream changes nothing of the console, so an ending has nothing to put back.
  windows_control::Install(nullptr);
  // The constructor is private, so make_unique could not reach it.
  return std::unique_ptr<WindowsPlainDevice>(new WindowsPlainDevice(std::move(speaker)));
}

WindowsPlainDevice::WindowsPlainDevice(std::unique_ptr<Speaker> speaker)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  DWORD mode = 0;
  // GetConsoleMode fails on a file or pipe, which tells the two kinds apart. Output and input are
  // asked separately, since either may be redirected alone.
  outputIsConsole_ = GetConsoleMode(output_, &mode) != 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (GetConsoleMode(input, &mode) != 0) {
    consoleInput_ = input;
    // ReadConsoleKeys blocks with no timeout; with the handle registered, the control handler can
    // end that read by writing a record.
    windows_control::WakeConsoleInput(input);
  } else {
    bytes_ = std::make_unique<InputBytes>(input);
  }
  UseFineTimer();
}

WindowsPlainDevice::~WindowsPlainDevice() {
  Restore();
}

void WindowsPlainDevice::Show(const Screen& /*screen*/) {
  WriteOut(stream_.Flush());
}

void WindowsPlainDevice::WriteOut(const std::string& bytes) {
  // Nobody reads any more: the game goes on until its keys end.
  if (bytes.empty() || output_ == INVALID_HANDLE_VALUE || output_ == nullptr) return;
  if (outputIsConsole_) {
    const std::wstring text = WideFromUtf8(bytes);
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD written = 0;
      // At most 32768 UTF-16 units a call: 70000 go out as 32768, 32768 and 4464 if each write is
      // taken whole.
      const auto length = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1U << 15));
      if (WriteConsoleW(output_, text.data() + done, length, &written, nullptr) == 0 ||
          written == 0) {
        return;
      }
      done += written;
    }
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const auto length = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 20));
    // A write that fails or takes nothing drops the rest, so the loop cannot spin.
    if (WriteFile(output_, bytes.data() + done, length, &written, nullptr) == 0 || written == 0) {
      return;
    }
    done += written;
  }
}

void WindowsPlainDevice::ServiceEvents() {
  // TakeEnding hands an event out once, so whoever takes it must end the run.
  if (windows_control::TakeEnding() >= 0) {
    Restore();
    windows_control::EndByControlEvent();
  }
}

bool WindowsPlainDevice::ReadConsoleKeys() {
  std::array<INPUT_RECORD, 64> records{};
  DWORD count = 0;
  if (ReadConsoleInputW(consoleInput_, records.data(), records.size(), &count) == 0) return false;
  std::vector<KeyEvent> keys;
  for (DWORD i = 0; i < count; ++i) {
    // The handler's wake record is dropped here too; the call still returns true, and WaitForKey
    // goes round to ServiceEvents.
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    TranslateConsoleKey(
        {key.bKeyDown != 0, key.wVirtualKeyCode, key.wVirtualScanCode,
         static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState, key.wRepeatCount},
        keys);
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return true;
}

bool WindowsPlainDevice::ReadBytes(DWORD timeout) {
  std::vector<KeyEvent> keys;
  // The call that finds the end still returns true, so the last keys are played before a later
  // call gives false and WaitForKey ends the run.
  if (ended_) return false;
  const std::array<HANDLE, 2> waited = {bytes_->Ready(),
                                        static_cast<HANDLE>(windows_control::WakeEvent())};
  // A wake by the control handler matches neither branch below: nothing is decoded, and the
  // caller's loop sees the event.
  const DWORD woken = WaitForMultipleObjects(waited.size(), waited.data(), FALSE, timeout);
  if (woken == WAIT_TIMEOUT && timeout != 0) {
    input_.Timeout(keys);
  } else if (woken == WAIT_OBJECT_0) {
    std::vector<std::uint8_t> bytes;
    const bool end = bytes_->Take(bytes);
    for (const auto byte : bytes) input_.Feed(byte, keys);
    if (end) {
      // Every key of a file is played: an Esc or a sequence at its very end still counts.
      input_.Timeout(keys);
      ended_ = true;
    }
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return true;
}

KeyEvent WindowsPlainDevice::WaitForKey() {
  delays_.Restart();
  speaker_->Idle();
  for (;;) {
    ServiceEvents();
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    const DWORD timeout = input_.Waiting() ? static_cast<DWORD>(input_.WaitMs()) : INFINITE;
    const bool more =
        consoleInput_ != INVALID_HANDLE_VALUE ? ReadConsoleKeys() : ReadBytes(timeout);
    if (!more) EndOfInput();
  }
}

bool WindowsPlainDevice::KeyPressed() {
  ServiceEvents();
  if (keys_.empty() && consoleInput_ != INVALID_HANDLE_VALUE) {
    // With records waiting, a console read takes them without blocking.
    if (RecordsWaiting(consoleInput_).value_or(false)) (void)ReadConsoleKeys();
  } else if (keys_.empty()) {
    (void)ReadBytes(0);  // an input that has ended is no key
  }
  const bool pressed = !keys_.empty() || input_.Waiting();
  // The keys that answered are discarded, so WaitForKey will not return them afterwards.
  keys_.clear();
  return pressed;
}

void WindowsPlainDevice::Delay(int milliseconds) {
  const auto deadline = delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds));
  for (;;) {
    ServiceEvents();
    if (Clock::now() >= deadline) return;
    // One wait lasts at most 100 ms, so a 250 ms delay takes at least three rounds.
    WaitTowards(deadline, windows_control::WakeEvent());
  }
}

void WindowsPlainDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  EndFineTimer();
}

void WindowsPlainDevice::EndRun(int status) {
  // std::exit does not destroy local objects, so the device cannot count on its destructor here.
  Restore();
  std::exit(status);
}

void WindowsPlainDevice::EndOfInput() {
  // No key is left: end as a hang-up would, so a script can tell that its keys ran out
  // before the game ended.
  Restore();
  std::exit(kHungUpStatus);
}
