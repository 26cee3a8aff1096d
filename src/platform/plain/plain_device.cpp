#include "platform/plain/plain_device.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/locale.hpp"
#include "platform/standard_error.hpp"
#include "platform/terminal/deadline_sleep.hpp"
#include "platform/terminal/game_mode.hpp"
#include "platform/terminal/signals.hpp"

std::unique_ptr<PlainDevice> PlainDevice::Open(std::unique_ptr<Speaker> speaker) {
  const bool utf8 = UseUtf8Locale();
  termios original{};
  const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &original) == 0;
  // The stream writes no escape sequence, so a crash has only the driver's settings to give back.
  terminal_signals::Install(original, "");
  UseFineTimerSlack();
  return std::unique_ptr<PlainDevice>(
      new PlainDevice(std::move(speaker), utf8, terminal ? &original : nullptr));
}

PlainDevice::PlainDevice(std::unique_ptr<Speaker> speaker, bool utf8, const termios* terminal)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      utf8_(utf8),
      stream_(utf8),
      input_(utf8, terminal == nullptr),
      keysFromTerminal_(terminal != nullptr) {
  if (terminal != nullptr) original_ = *terminal;
  EnterGameMode();
}

PlainDevice::~PlainDevice() {
  Restore();
}

void PlainDevice::EnterGameMode() {
  // The sound's libraries must not write into the stream a screen reader is reading.
  standard_error::Silence();
  if (!keysFromTerminal_) return;
  const termios mode = GameMode(original_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
}

void PlainDevice::LeaveGameMode() {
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
  if (const int signal = terminal_signals::TakeEndingSignal(); signal != 0) {
    Restore();
    terminal_signals::DieBy(signal);
  }
  if (terminal_signals::TakeStop()) {
    LeaveGameMode();
    terminal_signals::SuspendSelf();
    EnterGameMode();
    delays_.Restart();
  }
  // Continued after a stop that was not ours: the shell may have changed the modes.
  if (terminal_signals::TakeContinue()) EnterGameMode();
  (void)terminal_signals::TakeResize();  // a stream has no size
}

KeyEvent PlainDevice::WaitForKey() {
  delays_.Restart();
  speaker_->Idle();
  for (;;) {
    ServiceSignals();
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (inputEnded_) EndOfInput();
    std::array<pollfd, 2> watched = {pollfd{STDIN_FILENO, POLLIN, 0},
                                     pollfd{terminal_signals::WakeFd(), POLLIN, 0}};
    const int timeout = input_.Waiting() ? KeyDecoder::SequenceWaitMs : -1;
    const int ready = poll(watched.data(), watched.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      EndOfInput();
    }
    if (ready == 0) {
      std::vector<KeyEvent> keys;
      input_.Timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      continue;
    }
    if ((watched[1].revents & POLLIN) != 0) terminal_signals::DrainWake();
    // A closed pipe or terminal reads as the end, after whatever it still holds.
    if ((watched[0].revents & (POLLIN | POLLHUP)) != 0) {
      ReadInput();
    } else if ((watched[0].revents & (POLLERR | POLLNVAL)) != 0) {
      EndOfInput();
    }
  }
}

void PlainDevice::ReadInput() {
  std::array<std::uint8_t, 256> bytes{};
  const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
  std::vector<KeyEvent> keys;
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
    // Every key of a file is played: an Esc or a sequence at its very end still counts.
    inputEnded_ = true;
    input_.Timeout(keys);
  }
  for (ssize_t i = 0; i < count; ++i) input_.Feed(bytes[static_cast<std::size_t>(i)], keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void PlainDevice::WriteOut(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
      // A reader that stopped reading must not hold the game against a signal.
      std::array<pollfd, 2> watched = {pollfd{STDOUT_FILENO, POLLOUT, 0},
                                       pollfd{terminal_signals::WakeFd(), POLLIN, 0}};
      if (errno == EAGAIN) poll(watched.data(), watched.size(), -1);
      ServiceSignals();
    } else {
      return;  // nobody reads any more; the game goes on until its keys end
    }
  }
}

void PlainDevice::Delay(int milliseconds) {
  const auto deadline = delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds));
  for (;;) {
    ServiceSignals();
    if (Clock::now() >= deadline) return;
    SleepTowards(deadline);
  }
}

void PlainDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  LeaveGameMode();
}

void PlainDevice::EndRun(int status) {
  Restore();
  std::exit(status);
}

void PlainDevice::EndOfInput() {
  // No key is left, or the terminal has gone: end as a hang-up would, so a script can tell
  // that its keys ran out before the game ended.
  Restore();
  terminal_signals::DieBy(SIGHUP);
}
