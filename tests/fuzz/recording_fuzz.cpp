// libFuzzer target for recordings: any bytes at all must read without a crash, a hang or a read
// out of bounds, the same in pieces of any size and through signals; every key read must be
// written back the same; and the recording must replay to an end of the game's own, on no
// device, telling exactly one closing word, touching no file.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "program/session.hpp"
#include "recording/recording_reader.hpp"
#include "recording/recording_text.hpp"
#include "recording/replay.hpp"

namespace {

// Aborting makes libFuzzer report the input as a crash, and unlike assert it still works when
// NDEBUG is defined.
void Require(bool held) {
  if (!held) std::abort();
}

// A file held in memory that hands out at most `piece` bytes a call and can pretend to be
// interrupted by signals. It only views the bytes, so their owner must outlive it.
class Bytes final : public FileReading {
 public:
  Bytes(std::string_view bytes, std::size_t piece, int interruptEvery)
      : bytes_(bytes), piece_(piece), interruptEvery_(interruptEvery) {}
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    // An interrupted call consumes nothing, so the next one goes on from the same byte. With 2,
    // the second, fourth and sixth calls are interrupted, and with 0 none are.
    if (interruptEvery_ > 0 && ++fills_ % interruptEvery_ == 0) return Interrupted;
    // Five bytes in pieces of 3 come out as 3, 2 and then 0 once they are used up, given enough
    // room.
    const std::size_t count = std::min({room, piece_, bytes_.size() - next_});
    std::memcpy(into, bytes_.data() + next_, count);
    next_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string Reason() const override { return "Input/output error"; }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  int interruptEvery_;
  int fills_ = 0;
  std::size_t next_ = 0;
};

// What one reading produced, gathered so that two readings can be compared as a whole. Steps stays
// empty when the header is refused.
struct Read {
  bool Header = false;
  std::string Problem;
  std::vector<RecordingStep> Steps;
};

Read ReadAll(std::string_view bytes, std::size_t piece, int interruptEvery) {
  Bytes file(bytes, piece, interruptEvery);
  RecordingReader reader(file, [] {});
  Read read;
  read.Header = reader.ReadHeader();
  if (!read.Header) {
    read.Problem = reader.Problem();
    return read;
  }
  // The closing Finished or Broken step is kept too, so how a reading ended is part of the
  // comparison. A reader that never gave one would loop here until the fuzzer's time limit.
  for (;;) {
    read.Steps.push_back(reader.Take());
    const auto what = read.Steps.back().What;
    if (what == RecordingStep::Kind::Finished || what == RecordingStep::Kind::Broken) break;
  }
  read.Problem = reader.Problem();
  return read;
}

// Line numbers are compared as well, so they may not depend on how the bytes were cut up.
bool Same(const RecordingStep& a, const RecordingStep& b) {
  return a.What == b.What && a.Line == b.Line && a.Key.Extended == b.Key.Extended &&
         a.Key.Code == b.Key.Code && a.Mark == b.Mark && a.How == b.How && a.Status == b.Status &&
         a.Text == b.Text;
}

bool Same(const Read& a, const Read& b) {
  // The sizes must be compared before std::equal, which walks the second list for as long as the
  // first one lasts.
  return a.Header == b.Header && a.Problem == b.Problem && a.Steps.size() == b.Steps.size() &&
         std::equal(a.Steps.begin(), a.Steps.end(), b.Steps.begin(),
                    [](const RecordingStep& x, const RecordingStep& y) { return Same(x, y); });
}

struct RunEnded {
  int Status;
};

// No device: nothing shown, no time, no key.
class NoDevice final : public ConsoleDevice {
 public:
  KeyEvent WaitForKey() override { std::abort(); }  // a replay asks no key of an unwatched device
  void Show(const Screen&) override {}
  void Delay(int) override {}
  void ToneOn(int) override {}
  void ToneOff() override {}
  // EndRun may not return, so it throws, which lets Replay catch the status and the fuzzer go on
  // to its next input.
  [[noreturn]] void EndRun(int status) override { throw RunEnded{status}; }
};

// A replay touches no file of the player's.
class NoFiles final : public FileStore {
 public:
  // Aborting turns a write or an open into a finding instead of a quiet failure.
  std::string WriteFile(const std::string&, std::string_view) override { std::abort(); }
  std::unique_ptr<FileReading> OpenFile(const std::string&, std::string&) override { std::abort(); }
};

void ReplayBytes(std::string_view bytes) {
  Bytes file(bytes, bytes.size() + 1, 0);
  RecordingReader reader(file, [] {});
  if (!reader.ReadHeader()) return;
  NoDevice device;
  NoFiles files;
  std::vector<ClosingWord> words;
  int status = -1;
  try {
    PlaySession(device, files,
                {.Seed = 0,
                 .Fast = true,
                 .Record = nullptr,
                 .Program = {},
                 .Replay = &reader,
                 .ReplaySaves = nullptr,
                 .Tell = [&words](const ClosingWord& word) { words.push_back(word); },
                 .Guide = {}});
  } catch (const RunEnded& ended) {
    status = ended.Status;
  }
  // One word: where the replay left the recording (status 1), or the check's line for a
  // recording it matches to its end (0) or as far as a recording cut short goes.
  Require(words.size() == 1);
  Require(status == 1 ? words[0].What == ClosingWord::Kind::Problem
                      : (status == 0 || status == ::Replay::CutShortStatus) &&
                            words[0].What == ClosingWord::Kind::Summary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Read whole = ReadAll(bytes, bytes.size() + 1, 0);
  for (const std::size_t piece : {1U, 3U, 64U}) {
    Require(Same(ReadAll(bytes, piece, piece == 3 ? 2 : 0), whole));
  }
  const auto lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
  int previous = 0;
  for (const RecordingStep& step : whole.Steps) {
    Require(step.Line >= previous && step.Line <= lines + 1);
    previous = step.Line;
    if (step.What == RecordingStep::Kind::Key) {
      std::string text;
      AppendKeyText(text, step.Key);
      std::vector<KeyEvent> back;
      Require(ReadKeyText(text, back).empty() && back.size() == 1 &&
              back[0].Extended == step.Key.Extended && back[0].Code == step.Key.Code);
    }
    if (step.What == RecordingStep::Kind::Data) Require(step.Text.size() <= RecordingDataLineLimit);
  }
  ReplayBytes(bytes);
  return 0;
}
