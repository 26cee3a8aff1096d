#include "platform/text/plain_device.hpp"

#include <cstdlib>

namespace {
constexpr int kHangUpStatus = 129;  // 128 + SIGHUP, on every system
}  // namespace

PlainDevice::PlainDevice(std::unique_ptr<PlainPort> port, std::unique_ptr<Speaker> speaker,
                         bool utf8)
    : port_(std::move(port)),
      speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      utf8_(utf8),
      stream_(utf8),
      keys_(utf8, !port_->PersonAtKeys(), *port_) {
  port_->Take();
}

PlainDevice::~PlainDevice() {
  Restore();
}

std::string PlainDevice::FileSystemName(std::string_view typed) const {
  return utf8_ ? Utf8FromCp437(typed) : std::string(typed);
}

void PlainDevice::Show(const Screen& /*screen*/) {
  WriteOut(stream_.Flush());
}

void PlainDevice::Service() {
  for (;;) {
    switch (port_->TakeNews()) {
      case PlainPort::News::None:
        return;
      case PlainPort::News::End:
        TellEnding(DeviceEnd::Signal, port_->ToldStatus());
        Restore();
        port_->EndAsTold();
        std::abort();  // EndAsTold never returns
      case PlainPort::News::Stop:
        port_->GiveBack();
        port_->Suspend();
        port_->Take();
        delays_.Restart();
        break;
      case PlainPort::News::Continue:
        // The shell may have changed the modes meanwhile.
        port_->Take();
        break;
    }
  }
}

KeyEvent PlainDevice::WaitForKey() {
  delays_.Restart();
  speaker_->Idle();
  const auto key = keys_.Next([this] { Service(); });
  if (!key) HangUp(port_->PersonAtKeys() ? DeviceEnd::HangUp : DeviceEnd::KeysRanOut);
  return *key;
}

bool PlainDevice::KeyPressed() {
  return keys_.Arrived([this] { Service(); });
}

void PlainDevice::WriteOut(const std::string& bytes) {
  // Nobody reads any more: playing on unseen would play every key left (a file without end
  // forever). What the system said meanwhile is acted on at the next wait.
  if (!port_->Write(bytes)) HangUp(DeviceEnd::OutputGone);
}

void PlainDevice::Delay(int milliseconds) {
  const auto deadline = delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds));
  for (;;) {
    Service();
    if (Clock::now() >= deadline) return;
    port_->SleepTowards(deadline);
  }
}

void PlainDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  port_->GiveBack();
}

void PlainDevice::EndRun(int status) {
  Restore();
  std::exit(status);
}

void PlainDevice::HangUp(DeviceEnd how) {
  // A hang-up's status, so a script can tell that its keys ran out before the game ended.
  TellEnding(how, kHangUpStatus);
  Restore();
  port_->EndAsHangUp();
  std::abort();  // EndAsHangUp never returns
}
