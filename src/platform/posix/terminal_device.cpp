#include "platform/posix/terminal_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "console/delay_chain.hpp"
#include "platform/posix/deadline_sleep.hpp"
#include "platform/posix/locale.hpp"
#include "platform/posix/output.hpp"
#include "platform/posix/raw_mode.hpp"
#include "platform/posix/signals.hpp"
#include "platform/posix/standard_error.hpp"
#include "platform/posix/standard_input.hpp"
#include "platform/posix/terminfo.hpp"
#include "platform/text/key_reader.hpp"

namespace {

class TerminalDevice final : public ConsoleDevice {
 public:
  TerminalDevice(std::unique_ptr<Speaker> speaker, bool utf8, TerminalDescription description);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override { speaker_->ToneOn(hertz); }
  void ToneOff() override { speaker_->ToneOff(); }
  [[noreturn]] void EndRun(int status) override;
  void Poll() override;
  bool HasPlayer() const override { return true; }
  bool KeyPressed() override;
  // UTF-8 in a UTF-8 locale; elsewhere the bytes as typed (only ASCII can be typed there).
  std::string FileSystemName(std::string_view typed) const override;

 private:
  using Clock = std::chrono::steady_clock;

  void TakeTerminal();
  void GiveTerminalBack();
  void ServiceSignals();
  void MeasureTerminal();
  bool TooSmall() const;
  void Draw();
  void Restore();
  void Write(const std::string& bytes);
  [[noreturn]] void HangUp(DeviceEnd how = DeviceEnd::HangUp);
  [[noreturn]] void EndBySignal(int signal);

  std::unique_ptr<Speaker> speaker_;
  bool utf8_;
  StandardInput input_;
  KeyReader keys_;
  ScreenRenderer renderer_;
  std::string enter_;
  std::string leave_;
  const Screen* screen_ = nullptr;
  std::uint64_t drawnVersion_ = 0;
  bool showingTooSmall_ = false;
  int rows_ = 0;
  int columns_ = 0;
  DelayChain delays_;
  bool restored_ = false;
};

termios originalTermios{};

constexpr auto kLastWordsTime = std::chrono::milliseconds(100);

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

std::unique_ptr<ConsoleDevice> OpenTerminal(std::unique_ptr<Speaker> speaker) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return nullptr;
  if (tcgetattr(STDIN_FILENO, &originalTermios) != 0) return nullptr;
  const bool utf8 = UseUtf8Locale();
  auto description = DescribeTerminal(utf8);
  if (!description) return nullptr;
  posix_signals::Install(originalTermios, description->Leave.c_str());
  UseFineTimerSlack();
  return std::make_unique<TerminalDevice>(std::move(speaker), utf8, std::move(*description));
}

TerminalDevice::TerminalDevice(std::unique_ptr<Speaker> speaker, bool utf8,
                               TerminalDescription description)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      utf8_(utf8),
      keys_(utf8, false, input_),
      renderer_(std::move(description.Capabilities)),
      enter_(std::move(description.Enter)),
      leave_(std::move(description.Leave)) {
  TakeTerminal();
  MeasureTerminal();
}

void TerminalDevice::TakeTerminal() {
  const termios mode = RawMode(originalTermios);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
  Write(enter_);
  renderer_.Forget();
  standard_error::Silence();
}

void TerminalDevice::GiveTerminalBack() {
  standard_error::Restore();
  (void)WriteToOutput(leave_);  // on the way out, whatever the terminal takes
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
    if (!showingTooSmall_) Write(renderer_.RenderTooSmall(rows_, columns_));
    showingTooSmall_ = true;
    return;
  }
  showingTooSmall_ = false;
  Write(renderer_.Render(*screen_, rows_, columns_));
}

void TerminalDevice::Write(const std::string& bytes) {
  // A terminal that has gone takes no screen again (EIO): the game must not play on unseen.
  if (WriteToOutput(bytes) == OutputResult::Gone) HangUp(DeviceEnd::OutputGone);
}

void TerminalDevice::ServiceSignals() {
  if (const int signal = posix_signals::TakeEndingSignal(); signal != 0) EndBySignal(signal);
  bool repaint = false;
  bool suspended = false;
  if (posix_signals::TakeStop()) {
    GiveTerminalBack();
    posix_signals::SuspendSelf();
    suspended = true;
  }
  // Continued after our own stop (whose SIGCONT has arrived by now) or after one that was not
  // ours, where the shell may have changed the modes: the game takes the terminal back once.
  if (posix_signals::TakeContinue() || suspended) {
    TakeTerminal();
    repaint = true;
  }
  if (posix_signals::TakeResize()) repaint = true;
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
    const auto key = keys_.Next([this] { ServiceSignals(); });
    if (!key) HangUp();
    // While the screen cannot be shown, keys are taken from the terminal but not played.
    if (!TooSmall()) return *key;
  }
}

void TerminalDevice::Poll() {
  ServiceSignals();
  // A closed terminal hangs up the standing reads; keys waiting are left for the next read.
  if (StandardInput::HungUp()) HangUp();
}

bool TerminalDevice::KeyPressed() {
  const bool pressed = keys_.Arrived([this] { ServiceSignals(); });
  // A closed terminal hangs up a replay too.
  if (!pressed && StandardInput::HungUp()) HangUp();
  return pressed;
}

std::string TerminalDevice::FileSystemName(std::string_view typed) const {
  return utf8_ ? Utf8FromCp437(typed) : std::string(typed);
}

void TerminalDevice::Delay(int milliseconds) {
  SleepUntil(delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds)),
             [this] { ServiceSignals(); });
}

void TerminalDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  GiveTerminalBack();
}

void TerminalDevice::EndRun(int status) {
  ServiceSignals();  // a signal that came meanwhile ends the run as itself
  Restore();
  std::exit(status);
}

void TerminalDevice::EndBySignal(int signal) {
  TellEnding(DeviceEnd::Signal, 128 + signal);
  restored_ = true;
  speaker_->Shutdown();
  WriteBeforeEnding(leave_);
  // At once: waiting for the output to drain would wait on a terminal that may not read.
  tcsetattr(STDIN_FILENO, TCSANOW, &originalTermios);
  posix_signals::DieBy(signal);
}

void TerminalDevice::HangUp(DeviceEnd how) {
  // The terminal has gone, for keys or for the screen: end as a hang-up would.
  TellEnding(how, 128 + SIGHUP);
  Restore();
  posix_signals::DieBy(SIGHUP);
}
