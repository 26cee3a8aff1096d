#include "platform/plain/plain_device.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/posix/deadline_sleep.hpp"
#include "platform/posix/locale.hpp"
#include "platform/posix/output.hpp"
#include "platform/posix/raw_mode.hpp"
#include "platform/posix/signals.hpp"
#include "platform/posix/standard_error.hpp"

std::unique_ptr<PlainDevice> PlainDevice::Open(std::unique_ptr<Speaker> speaker) {
  const bool utf8 = UseUtf8Locale();
  termios original{};
  const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &original) == 0;
  // The stream writes no escape sequence, so a crash has only the driver's settings to give back.
  posix_signals::Install(original, "");
  UseFineTimerSlack();
  return std::unique_ptr<PlainDevice>(
      new PlainDevice(std::move(speaker), utf8, terminal ? &original : nullptr));
}

PlainDevice::PlainDevice(std::unique_ptr<Speaker> speaker, bool utf8, const termios* terminal)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      utf8_(utf8),
      stream_(utf8),
      keys_(utf8, terminal == nullptr),
      keysFromTerminal_(terminal != nullptr) {
  if (terminal != nullptr) original_ = *terminal;
  TakeTerminal();
}

PlainDevice::~PlainDevice() {
  Restore();
}

void PlainDevice::TakeTerminal() {
  // The sound's libraries must not write into the stream a screen reader is reading.
  standard_error::Silence();
  if (!keysFromTerminal_) return;
  const termios mode = RawMode(original_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
}

void PlainDevice::GiveTerminalBack() {
  if (keysFromTerminal_) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_);
  standard_error::Restore();
}

std::string PlainDevice::FileSystemName(std::string_view typed) const {
  return utf8_ ? Utf8FromCp437(typed) : std::string(typed);
}

void PlainDevice::Show(const Screen& /*screen*/) {
  WriteOut(stream_.Flush());
}

void PlainDevice::ServiceSignals() {
  if (const int signal = posix_signals::TakeEndingSignal(); signal != 0) {
    Restore();
    posix_signals::DieBy(signal);
  }
  if (posix_signals::TakeStop()) {
    GiveTerminalBack();
    posix_signals::SuspendSelf();
    TakeTerminal();
    delays_.Restart();
  }
  // Continued after a stop that was not ours: the shell may have changed the modes.
  if (posix_signals::TakeContinue()) TakeTerminal();
  (void)posix_signals::TakeResize();  // a stream has no size
}

KeyEvent PlainDevice::WaitForKey() {
  delays_.Restart();
  speaker_->Idle();
  const auto key = keys_.Next([this] { ServiceSignals(); });
  if (!key) HangUp();
  return *key;
}

bool PlainDevice::KeyPressed() {
  return keys_.Arrived([this] { ServiceSignals(); });
}

void PlainDevice::WriteOut(const std::string& bytes) {
  // Nobody reads any more: playing on unseen would play every key left (a file without end
  // forever). A signal that came is acted on at the next wait.
  if (WriteToOutput(bytes) == OutputResult::Gone) HangUp();
}

void PlainDevice::Delay(int milliseconds) {
  SleepUntil(delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds)),
             [this] { ServiceSignals(); });
}

void PlainDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  GiveTerminalBack();
}

void PlainDevice::EndRun(int status) {
  Restore();
  std::exit(status);
}

void PlainDevice::HangUp() {
  // No key is left, the terminal has gone, or the output has: end as a hang-up would, so a
  // script can tell that its keys ran out before the game ended.
  Restore();
  posix_signals::DieBy(SIGHUP);
}
