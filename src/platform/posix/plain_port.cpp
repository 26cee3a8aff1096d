#include "platform/posix/plain_port.hpp"

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "platform/posix/deadline_sleep.hpp"
#include "platform/posix/locale.hpp"
#include "platform/posix/output.hpp"
#include "platform/posix/raw_mode.hpp"
#include "platform/posix/signals.hpp"
#include "platform/posix/standard_error.hpp"
#include "platform/posix/standard_input.hpp"
#include "platform/text/plain_device.hpp"

namespace {

class PosixPlainPort final : public PlainPort {
 public:
  explicit PosixPlainPort(const termios* terminal) : keysFromTerminal_(terminal != nullptr) {
    if (terminal != nullptr) original_ = *terminal;
  }

  Came Wait(int milliseconds, std::vector<std::uint8_t>& bytes,
            std::vector<KeyEvent>& keys) override {
    return input_.Wait(milliseconds, bytes, keys);
  }
  bool Write(std::string_view bytes) override { return WriteToOutput(bytes) != OutputResult::Gone; }
  bool PersonAtKeys() const override { return keysFromTerminal_; }

  void Take() override {
    // The sound's libraries must not write into the stream a screen reader is reading.
    standard_error::Silence();
    if (!keysFromTerminal_) return;
    const termios mode = RawMode(original_);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
  }
  void GiveBack() override {
    if (keysFromTerminal_) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_);
    standard_error::Restore();
  }

  News TakeNews() override {
    if (const int signal = posix_signals::TakeEndingSignal(); signal != 0) {
      endingSignal_ = signal;
      return News::End;
    }
    if (posix_signals::TakeStop()) return News::Stop;
    if (posix_signals::TakeContinue()) return News::Continue;
    (void)posix_signals::TakeResize();  // a stream has no size
    return News::None;
  }
  void EndAsTold() override { posix_signals::DieBy(endingSignal_); }
  int ToldStatus() const override { return 128 + endingSignal_; }
  void Suspend() override { posix_signals::SuspendSelf(); }
  void SleepTowards(Clock::time_point deadline) override { ::SleepTowards(deadline); }
  void EndAsHangUp() override { posix_signals::DieBy(SIGHUP); }

 private:
  StandardInput input_;
  bool keysFromTerminal_;
  termios original_{};
  int endingSignal_ = SIGTERM;
};

}  // namespace

std::unique_ptr<ConsoleDevice> OpenPlainText(std::unique_ptr<Speaker> speaker) {
  const bool utf8 = UseUtf8Locale();
  termios original{};
  const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &original) == 0;
  // The stream writes no escape sequence, so a crash has only the driver's settings to give back.
  posix_signals::Install(original, "");
  UseFineTimerSlack();
  return std::make_unique<PlainDevice>(
      std::make_unique<PosixPlainPort>(terminal ? &original : nullptr), std::move(speaker), utf8);
}
