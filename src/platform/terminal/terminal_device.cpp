#include "platform/terminal/terminal_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include "platform/terminal/deadline_sleep.hpp"
#include "platform/terminal/game_mode.hpp"
#include "platform/terminal/signals.hpp"
#include "platform/terminal/terminfo.hpp"

namespace {

termios originalTermios{};

constexpr int kOutputWaitMs = 50;
constexpr auto kLastWordsTime = std::chrono::milliseconds(100);

// Writes every byte, however the terminal takes them; a terminal that is gone takes none. A
// terminal that stopped reading must not hold the game: a signal wakes a blocked write, and
// once a signal that ends the game has come, nothing more is written.
bool WriteAll(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    if (terminal_signals::EndingPending()) return false;
    const ssize_t count = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, kOutputWaitMs);
    } else if (count == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// The last bytes of a run that a signal ends: what the terminal takes within a moment, so a
// terminal that stopped reading gets what fits and the run still ends.
void WriteBeforeEnding(const std::string& bytes) {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kLastWordsTime;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
      continue;
    }
    if (count == 0 || (errno != EAGAIN && errno != EINTR)) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left.count()));
  }
  fcntl(STDOUT_FILENO, F_SETFL, flags);  // the shell shares this file description
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::unique_ptr<Speaker> speaker) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return nullptr;
  if (tcgetattr(STDIN_FILENO, &originalTermios) != 0) return nullptr;
  const bool utf8 = UseUtf8Locale();
  auto description = DescribeTerminal(utf8);
  if (!description) return nullptr;
  terminal_signals::Install(originalTermios, description->Leave.c_str());
  UseFineTimerSlack();
  return std::unique_ptr<TerminalDevice>(
      new TerminalDevice(std::move(speaker), utf8, std::move(*description)));
}

TerminalDevice::TerminalDevice(std::unique_ptr<Speaker> speaker, bool utf8,
                               TerminalDescription description)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      utf8_(utf8),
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
  if (const int signal = terminal_signals::TakeEndingSignal(); signal != 0) EndBySignal(signal);
  bool repaint = false;
  bool suspended = false;
  if (terminal_signals::TakeStop()) {
    LeaveGameMode();
    terminal_signals::SuspendSelf();
    suspended = true;
  }
  // Continued after our own stop (whose SIGCONT has arrived by now) or after one that was not
  // ours, where the shell may have changed the modes: the game takes the terminal back once.
  if (terminal_signals::TakeContinue() || suspended) {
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

void TerminalDevice::Poll() {
  ServiceSignals();
  // A closed terminal hangs up the standing reads; keys waiting are left for the next read.
  pollfd in{STDIN_FILENO, 0, 0};
  if (poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) EndOfInput();
}

std::string TerminalDevice::FileSystemName(std::string_view typed) const {
  return utf8_ ? Utf8FromCp437(typed) : std::string(typed);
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
  const auto deadline = delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds));
  for (;;) {
    ServiceSignals();
    if (Clock::now() >= deadline) return;
    SleepTowards(deadline);
  }
}

void TerminalDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  LeaveGameMode();
}

void TerminalDevice::EndRun(int status) {
  ServiceSignals();  // a signal that came meanwhile ends the run as itself
  Restore();
  std::exit(status);
}

void TerminalDevice::EndBySignal(int signal) {
  restored_ = true;
  speaker_->Shutdown();
  WriteBeforeEnding(leave_);
  // At once: waiting for the output to drain would wait on a terminal that may not read.
  tcsetattr(STDIN_FILENO, TCSANOW, &originalTermios);
  terminal_signals::DieBy(signal);
}

void TerminalDevice::EndOfInput() {
  // The terminal has gone: end as a hang-up would.
  Restore();
  terminal_signals::DieBy(SIGHUP);
}
