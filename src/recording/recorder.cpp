#include "recording/recorder.hpp"

#include <cstdlib>
#include <utility>

#include "recording/checkpoint.hpp"

namespace {

// What a load read, written as it is read.
class RecordedReading final : public FileReading {
 public:
  RecordedReading(std::unique_ptr<FileReading> reading, RecordingWriter& writer)
      : reading_(std::move(reading)), writer_(writer) {}

  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    const std::ptrdiff_t count = reading_->Fill(into, room);
    if (count > 0) {
      writer_.Data(std::string_view(into, static_cast<std::size_t>(count)));
    } else if (count == 0 && !ended_) {
      // A caller may ask again after the end, but one load gets one end-of-file line.
      ended_ = true;
      writer_.EndOfFile();
    } else if (count == -1) {
      writer_.Unreadable(reading_->Reason());
    }
    return count;
  }
  std::string Reason() const override { return reading_->Reason(); }

 private:
  std::unique_ptr<FileReading> reading_;
  RecordingWriter& writer_;
  bool ended_ = false;
};

}  // namespace

Recorder::Recorder(ConsoleDevice& device, FileStore& files, RecordingOutput& output,
                   const RecordingHeader& header, Teller tell)
    : ForwardingDevice(device),
      files_(files),
      output_(output),
      writer_(output, header),
      tell_(std::move(tell)) {
  ForwardingDevice::WhenEnding([this](DeviceEnd how, int status) { DeviceEnds(how, status); });
}

void Recorder::Show(const Screen& screen) {
  screen_ = &screen;
  ++shows_;  // counted before it goes out: a failure to show it is this screen's
  Device().Show(screen);
}

KeyEvent Recorder::WaitForKey() {
  const KeyEvent key = Device().WaitForKey();
  writer_.Key(key);
  shows_ = 0;
  if (screen_ != nullptr) lastShown_ = PictureOf(*screen_);
  return key;
}

// The device ends the run where the game goes on: the state and the screen as they stand.
void Recorder::DeviceEnds(DeviceEnd how, int status) {
  const GameState none;
  writer_.End(EndOfDevice(how), status, shows_,
              CheckpointOf(state_ != nullptr ? *state_ : none, turns_),
              screen_ != nullptr ? PictureOf(*screen_) : ScreenPicture{});
  TellFailure();
}

void Recorder::TellFailure() {
  if (const std::string failure = output_.Failure(); !failure.empty()) {
    tell_({.What = ClosingWord::Kind::RecordingFailed,
           .Line = "the recording could not be written: " + failure});
  }
}

void Recorder::TurnBegins(const GameState& state) {
  writer_.Turn(CheckpointOf(state, ++turns_));
}

void Recorder::GameEnds(const GameState& state) {
  // The count is not advanced here: a game that ends in its third turn ends with 3.
  end_ = CheckpointOf(state, turns_);
  how_ = EndOf(state);
}

void Recorder::EndRun(int status) {
  writer_.End(how_, status, -1, end_, lastShown_);
  TellFailure();
  Device().EndRun(status);
  std::abort();  // EndRun never returns
}

std::string Recorder::WriteFile(const std::string& name, std::string_view bytes) {
  std::string reason = files_.WriteFile(name, bytes);
  // The name goes before the refusal, because the reader accepts a refusal only right after its
  // load or save.
  writer_.Save(name);
  if (!reason.empty()) writer_.Refused(reason);
  return reason;
}

std::unique_ptr<FileReading> Recorder::OpenFile(const std::string& name, std::string& reason) {
  std::unique_ptr<FileReading> reading = files_.OpenFile(name, reason);
  writer_.Load(name);
  if (!reading) {
    writer_.Refused(reason);
    return nullptr;
  }
  return std::make_unique<RecordedReading>(std::move(reading), writer_);
}
