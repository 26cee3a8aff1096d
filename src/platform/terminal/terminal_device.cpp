#include "platform/terminal/terminal_device.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/locale.hpp"
#include "platform/standard_error.hpp"
#include "platform/terminal/signals.hpp"
#include "platform/terminal/terminfo.hpp"

namespace {

termios originalTermios{};

// Writes every byte, however the terminal takes them; a terminal that is gone takes none.
bool WriteAll(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (count < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

// The terminal driver's settings while the game runs: keys one at a time without echo, and
// Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O as keys of the game; Ctrl-C and Ctrl-Z still signal.
termios GameMode(const termios& original) {
  termios mode = original;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ICANON | ECHO);
  mode.c_lflag |= ISIG;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::unique_ptr<Speaker> speaker) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return nullptr;
  if (tcgetattr(STDIN_FILENO, &originalTermios) != 0) return nullptr;
  const bool utf8 = UseUtf8Locale();
  auto description = DescribeTerminal(utf8);
  if (!description) return nullptr;
  terminal_signals::Install(originalTermios, description->Leave.c_str());
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // the delays' sleeps end on time
  return std::unique_ptr<TerminalDevice>(
      new TerminalDevice(std::move(speaker), utf8, std::move(*description)));
}

TerminalDevice::TerminalDevice(std::unique_ptr<Speaker> speaker, bool utf8,
                               TerminalDescription description)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      decoder_(utf8),
      renderer_(std::move(description.Capabilities)),
      enter_(std::move(description.Enter)),
      leave_(std::move(description.Leave)) {
  EnterGameMode();
  MeasureTerminal();
}

void TerminalDevice::EnterGameMode() {
  const termios mode = GameMode(originalTermios);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
  WriteAll(enter_);
  renderer_.Forget();
  standard_error::Silence();
}

void TerminalDevice::LeaveGameMode() {
  standard_error::Restore();
  WriteAll(leave_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &originalTermios);
}

TerminalDevice::~TerminalDevice() {
  Restore();
}

void TerminalDevice::MeasureTerminal() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = Screen::Rows;
    columns_ = Screen::Columns;
  }
}

bool TerminalDevice::TooSmall() const {
  return columns_ < Screen::Columns || rows_ < Screen::Rows - 1;
}

void TerminalDevice::Show(const Screen& screen) {
  const bool first = screen_ == nullptr;
  screen_ = &screen;
  if (!first && screen.Version() == drawnVersion_) return;
  Draw();
}

void TerminalDevice::Draw() {
  if (screen_ == nullptr) return;
  drawnVersion_ = screen_->Version();
  if (TooSmall()) {
    if (!showingTooSmall_) WriteAll(renderer_.RenderTooSmall(rows_, columns_));
    showingTooSmall_ = true;
    return;
  }
  showingTooSmall_ = false;
  WriteAll(renderer_.Render(*screen_, rows_, columns_));
}

void TerminalDevice::ServiceSignals() {
  if (const int signal = terminal_signals::TakeEndingSignal(); signal != 0) {
    Restore();
    terminal_signals::DieBy(signal);
  }
  bool repaint = false;
  if (terminal_signals::TakeStop()) {
    LeaveGameMode();
    terminal_signals::SuspendSelf();
    EnterGameMode();
    repaint = true;
  }
  if (terminal_signals::TakeContinue()) {
    // Continued after a stop that was not ours: the shell may have changed the modes.
    EnterGameMode();
    repaint = true;
  }
  if (terminal_signals::TakeResize()) repaint = true;
  if (repaint) {
    delays_.Restart();
    MeasureTerminal();
    renderer_.Forget();
    showingTooSmall_ = false;
    Draw();
  }
}

KeyEvent TerminalDevice::WaitForKey() {
  delays_.Restart();
  speaker_->Idle();
  for (;;) {
    ServiceSignals();
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      // While the screen cannot be shown, keys are taken from the terminal but not played.
      if (TooSmall()) continue;
      return key;
    }
    std::array<pollfd, 2> watched = {pollfd{STDIN_FILENO, POLLIN, 0},
                                     pollfd{terminal_signals::WakeFd(), POLLIN, 0}};
    const int timeout = decoder_.Waiting() ? KeyDecoder::SequenceWaitMs : -1;
    const int ready = poll(watched.data(), watched.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      EndOfInput();
    }
    if (ready == 0) {
      std::vector<KeyEvent> keys;
      decoder_.Timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      continue;
    }
    if ((watched[1].revents & POLLIN) != 0) terminal_signals::DrainWake();
    if ((watched[0].revents & POLLIN) != 0) {
      ReadInput();
    } else if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      EndOfInput();
    }
  }
}

void TerminalDevice::ReadInput() {
  std::array<std::uint8_t, 256> bytes{};
  const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) EndOfInput();
  std::vector<KeyEvent> keys;
  for (ssize_t i = 0; i < count; ++i) decoder_.Feed(bytes[static_cast<std::size_t>(i)], keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void TerminalDevice::Delay(int milliseconds) {
  // Sleeps to the chain's deadline; with the timer slack of 1 ns the kernel wakes the game as
  // close to it as it can. A signal's handler ends the sleep at once; one that comes just before
  // the sleep starts is acted on within kSignalWait.
  constexpr auto kSignalWait = std::chrono::milliseconds(100);
  const auto deadline = delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds));
  for (;;) {
    ServiceSignals();
    const auto now = Clock::now();
    if (now >= deadline) return;
    const auto wake = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::min(deadline, now + kSignalWait).time_since_epoch());
    const timespec until{static_cast<time_t>(wake.count() / 1'000'000'000),
                         static_cast<long>(wake.count() % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  }
}

void TerminalDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  LeaveGameMode();
}

void TerminalDevice::EndRun(int status) {
  Restore();
  std::exit(status);
}

void TerminalDevice::EndOfInput() {
  // The terminal has gone: end as a hang-up would.
  Restore();
  terminal_signals::DieBy(SIGHUP);
}
