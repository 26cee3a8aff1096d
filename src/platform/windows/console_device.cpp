#include "platform/windows/console_device.hpp"

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/delay_chain.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/console_output.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/wait.hpp"

namespace {

class WindowsConsoleDevice final : public ConsoleDevice {
 public:
  WindowsConsoleDevice(std::unique_ptr<Speaker> speaker, std::unique_ptr<ConsoleSession> session);
  ~WindowsConsoleDevice() override;
  WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
  WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override { speaker_->ToneOn(hertz); }
  void ToneOff() override { speaker_->ToneOff(); }
  [[noreturn]] void EndRun(int status) override;
  void Poll() override;
  // A person at the console presses the keys.
  bool HasPlayer() const override { return true; }
  bool KeyPressed() override;

 private:
  using Clock = std::chrono::steady_clock;

  void ServiceEvents();
  // Reads the records the console holds (all of them, waiting for one when `wait`); keys go
  // to the queue, a size change redraws. False when the console has gone.
  bool ReadRecords(bool wait);
  void FollowWindow();
  bool TooSmall() const;
  void Draw();
  void Restore();
  [[noreturn]] void EndOfInput();

  std::unique_ptr<Speaker> speaker_;
  std::unique_ptr<ConsoleSession> session_;
  std::unique_ptr<ConsoleOutput> output_;
  ConsoleSession::Window window_;
  std::deque<KeyEvent> keys_;
  const Screen* screen_ = nullptr;
  std::uint64_t drawnVersion_ = 0;
  bool showingTooSmall_ = false;
  DelayChain delays_;
  bool restored_ = false;
};

// The end of input (the console gone) ends the run as a hang-up does on a terminal.
constexpr int kHungUpStatus = 129;

ConsoleKeyRecord RecordOf(const KEY_EVENT_RECORD& key) {
  return {key.bKeyDown != 0,     key.wVirtualKeyCode,
          key.wVirtualScanCode,  static_cast<char16_t>(key.uChar.UnicodeChar),
          key.dwControlKeyState, key.wRepeatCount};
}

}  // namespace

bool ConsolePresent() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

std::unique_ptr<ConsoleDevice> OpenConsole(std::unique_ptr<Speaker> speaker,
                                           ConsoleDrawing drawing) {
  auto session = ConsoleSession::Open(drawing);
  if (!session) return nullptr;
  return std::make_unique<WindowsConsoleDevice>(std::move(speaker), std::move(session));
}

WindowsConsoleDevice::WindowsConsoleDevice(std::unique_ptr<Speaker> speaker,
                                           std::unique_ptr<ConsoleSession> session)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      session_(std::move(session)),
      output_(session_->VirtualTerminal() ? MakeSequenceOutput(session_->Buffer())
                                          : MakeCellOutput(session_->Buffer())),
      window_(session_->Measure()) {
  windows_control::WakeConsoleInput(session_->Input());
  UseFineTimer();
}

WindowsConsoleDevice::~WindowsConsoleDevice() {
  Restore();
}

bool WindowsConsoleDevice::TooSmall() const {
  return window_.Columns < Screen::Columns || window_.Rows < Screen::Rows - 1;
}

void WindowsConsoleDevice::FollowWindow() {
  const auto window = session_->Measure();
  if (window == window_) return;
  window_ = window;
  output_->Forget();
  showingTooSmall_ = false;
  Draw();
}

void WindowsConsoleDevice::Show(const Screen& screen) {
  const bool first = screen_ == nullptr;
  screen_ = &screen;
  const auto window = session_->Measure();
  if (!first && window == window_ && screen.Version() == drawnVersion_) return;
  if (window != window_) {
    window_ = window;
    output_->Forget();
    showingTooSmall_ = false;
  }
  Draw();
}

void WindowsConsoleDevice::Draw() {
  if (screen_ == nullptr) return;
  drawnVersion_ = screen_->Version();
  if (TooSmall()) {
    if (!showingTooSmall_) output_->DrawTooSmall(window_);
    showingTooSmall_ = true;
    return;
  }
  showingTooSmall_ = false;
  output_->Draw(*screen_, window_);
}

void WindowsConsoleDevice::ServiceEvents() {
  if (windows_control::TakeEnding() >= 0) {
    TellEnding(DeviceEnd::Signal, static_cast<int>(windows_control::EndedByControlEvent));
    restored_ = true;
    speaker_->Shutdown();
    windows_control::EndByControlEvent();
  }
}

bool WindowsConsoleDevice::ReadRecords(bool wait) {
  if (!wait) {
    const auto waiting = RecordsWaiting(session_->Input());
    if (!waiting) return false;
    if (!*waiting) return true;
  }
  // Blocks until a record comes; the control-event handler writes one to wake it.
  std::array<INPUT_RECORD, 64> records{};
  DWORD count = 0;
  if (ReadConsoleInputW(session_->Input(), records.data(), records.size(), &count) == 0) {
    return false;
  }
  // In order: a key typed while the window was too small is taken, not played, even when the
  // window grew again before the key was read.
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == KEY_EVENT) {
      std::vector<KeyEvent> keys;
      TranslateConsoleKey(RecordOf(records[i].Event.KeyEvent), keys);
      if (!TooSmall()) keys_.insert(keys_.end(), keys.begin(), keys.end());
    } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      FollowWindow();
    }
  }
  return true;
}

KeyEvent WindowsConsoleDevice::WaitForKey() {
  delays_.Restart();
  speaker_->Idle();
  for (;;) {
    ServiceEvents();
    FollowWindow();
    // While the screen cannot be shown, keys are taken from the console but not played.
    if (TooSmall()) keys_.clear();
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (!ReadRecords(true)) EndOfInput();
  }
}

void WindowsConsoleDevice::Poll() {
  ServiceEvents();
  // Keys that came meanwhile stay for the next read; a console that has gone ends the run.
  if (!ReadRecords(false)) EndOfInput();
}

bool WindowsConsoleDevice::KeyPressed() {
  ServiceEvents();
  if (!ReadRecords(false)) EndOfInput();
  // Keys typed while the window is too small are not played, and stop nothing either.
  const bool pressed = !keys_.empty();
  keys_.clear();
  return pressed;
}

void WindowsConsoleDevice::Delay(int milliseconds) {
  const auto deadline = delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds));
  for (;;) {
    ServiceEvents();
    // Keys typed meanwhile stay buffered for the next read; a resize redraws at once.
    if (!ReadRecords(false)) EndOfInput();
    if (Clock::now() >= deadline) return;
    WaitTowards(deadline, windows_control::WakeEvent());
  }
}

void WindowsConsoleDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  session_->Restore();
  EndFineTimer();
}

void WindowsConsoleDevice::EndRun(int status) {
  ServiceEvents();  // a control event that came meanwhile ends the run as itself
  Restore();
  std::exit(status);
}

void WindowsConsoleDevice::EndOfInput() {
  TellEnding(DeviceEnd::HangUp, kHungUpStatus);
  Restore();
  std::exit(kHungUpStatus);
}
