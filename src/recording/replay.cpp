#include "recording/replay.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "recording/checkpoint.hpp"
#include "recording/recording_text.hpp"

namespace {

using Kind = RecordingStep::Kind;

std::string LineOf(const RecordingStep& step) {
  return "line " + std::to_string(step.Line);
}

// What the recording has where the game did something else.
std::string Described(const RecordingStep& step) {
  switch (step.What) {
    case Kind::Key:
      return LineOf(step) + " has a key";
    case Kind::Turn:
      return LineOf(step) + " starts turn " + std::to_string(step.Mark.Turn);
    case Kind::Load:
      return LineOf(step) + " loads a file";
    case Kind::Refused:
      return LineOf(step) + " refuses a load or save";
    case Kind::Data:
      return LineOf(step) + " holds bytes of a file";
    case Kind::EndOfFile:
    case Kind::Unreadable:
      return LineOf(step) + " ends the reading of a file";
    case Kind::Save:
      return LineOf(step) + " saves a file";
    case Kind::End:
      return LineOf(step) + " ends the game";
    case Kind::Finished:
      return "the recording ends, after line " + std::to_string(step.Line);
    case Kind::Broken:
      break;
  }
  return LineOf(step) + " is broken: " + step.Text;
}

std::string Hex8(std::uint32_t value) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text(8, '0');
  for (std::size_t i = 8; i-- > 0; value >>= 4U) text[i] = kDigits[value & 15U];
  return text;
}

std::string MarkText(const Checkpoint& mark) {
  return "level " + std::to_string(mark.Level) + ", score " + std::to_string(mark.Score) +
         ", state " + Hex8(mark.State);
}

// How the game ended, in the check's line.
std::string EndWords(GameEnd how, int status) {
  switch (how) {
    case GameEnd::WrongCode:
      return "wrong code";
    case GameEnd::KeysRanOut:
      return "its keys ran out";
    case GameEnd::OutputGone:
      return "its output gone";
    case GameEnd::HangUp:
      return "a hang-up";
    case GameEnd::Signal:
      return "ended by a signal (status " + std::to_string(static_cast<std::uint32_t>(status)) +
             ")";
    case GameEnd::Quit:
    case GameEnd::Destroyed:
      break;
  }
  return std::string(GameEndName(how));
}

std::string EndText(GameEnd how, int status, const Checkpoint& mark) {
  return std::string(GameEndName(how)) + ", status " + std::to_string(status) + ", " +
         std::to_string(mark.Turn) + " turns, " + MarkText(mark);
}

// What the check's line adds for the day's game.
std::string DailyTail(const RecordingHeader& header) {
  return header.Daily ? "; the day's game of " + DateText(*header.Daily) : std::string();
}

// The first row that differs, for the message.
std::string ScreenDifference(const ScreenPicture& played, const ScreenPicture& recorded) {
  // Expects pictures that are not equal: when all the cells agree, what is left to differ is the
  // cursor. Rows and columns are told from 1, so cell (0, 4) is row 1, column 5.
  for (int row = 0; row < Screen::Rows; ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      if (!(played.At(row, column) == recorded.At(row, column))) {
        return "its row " + std::to_string(row + 1) + " differs at column " +
               std::to_string(column + 1);
      }
    }
  }
  return "its cursor differs";
}

// A name safe to show in a message: printable ASCII only.
std::string Printable(std::string name) {
  for (char& c : name) {
    if (c < ' ' || c > '~') c = '?';
  }
  return name;
}

// Where a replay writes the recorded game's saves: a plain name of the folder it is given.
std::string PlainName(std::string name) {
  // Both separators go, whatever the platform: "a/b" and "a\b" both become "a_b", so two recorded
  // names can meet in one file.
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\\', '_');
  return name;
}

// A load's bytes, as the recording holds them.
class ReplayedReading final : public FileReading {
 public:
  explicit ReplayedReading(Replay& replay) : replay_(replay) {}
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    // reason_ is passed by reference and kept between fills: FillFromRecording reads it again to
    // repeat a failure.
    return replay_.FillFromRecording(into, room, reason_);
  }
  std::string Reason() const override { return reason_; }

 private:
  Replay& replay_;
  std::string reason_;
};

}  // namespace

Replay::Replay(ConsoleDevice& device, RecordingReader& reader, FileStore* saves, Teller tell)
    : ForwardingDevice(device), reader_(reader), saves_(saves), tell_(std::move(tell)) {}

std::string Replay::Where() const {
  return turns_ == 0 ? "before its first turn" : "at turn " + std::to_string(turns_);
}

void Replay::Leave(const std::string& why) {
  tell_({.What = ClosingWord::Kind::Problem,
         .Line = "the replay leaves the recording " + Where() + ": " + why});
  // Goes to the device beneath, not to this class's own EndRun, which would look for an end step
  // and could come back here.
  Device().EndRun(1);
  std::abort();  // EndRun never returns
}

// The next step, which must be of `kind`: else the game has left the recording, doing `what`.
RecordingStep Replay::TakeExpected(Kind kind, std::string_view what) {
  RecordingStep step = reader_.Take();
  if (step.What == Kind::Broken) Leave(reader_.Problem());
  if (step.What == Kind::Finished) CutShort();
  if (step.What != kind) Leave("the game " + std::string(what) + " where " + Described(step));
  return step;
}

void Replay::StopAtAKeyPressed() {
  // Looks at the real device, since the game's own keys come from the recording. Stopping this way
  // is no mismatch, so the status is 0.
  if (!Device().KeyPressed()) return;
  tell_({.What = ClosingWord::Kind::Problem,
         .Line = "the replay stopped " + Where() + ": a key was pressed"});
  Device().EndRun(0);
  std::abort();  // EndRun never returns
}

void Replay::Show(const Screen& screen) {
  screen_ = &screen;
  ++shows_;
  Device().Show(screen);
  if (DeviceEndsHere()) EndAsRecorded();
}

void Replay::Delay(int milliseconds) {
  StopAtAKeyPressed();
  Device().Delay(milliseconds);
}

// The player who watches sees the screen where the recording ends until a key is pressed.
void Replay::HoldLastScreen() {
  if (Device().HasPlayer()) (void)Device().WaitForKey();
}

KeyEvent Replay::WaitForKey() {
  StopAtAKeyPressed();
  const RecordingStep step = TakeExpected(Kind::Key, "waits for a key");
  shows_ = 0;
  if (reader_.Peek().What == Kind::End && !EndedByDevice(reader_.Peek().How) &&
      screen_ != nullptr) {
    // The game's last key: the screen must be the one the recording ends with.
    const ScreenPicture played = PictureOf(*screen_);
    if (!(played == reader_.LastScreen())) {
      Leave("the screen at the last key is not the recorded one: " +
            ScreenDifference(played, reader_.LastScreen()));
    }
    HoldLastScreen();
  }
  return step.Key;
}

void Replay::TurnBegins(const GameState& state) {
  ++turns_;
  const RecordingStep step = TakeExpected(Kind::Turn, "starts a turn");
  const Checkpoint played = CheckpointOf(state, turns_);
  if (!(played == step.Mark)) {
    Leave("the game's state is not the one " + LineOf(step) + " records (" + MarkText(step.Mark) +
          " recorded, " + MarkText(played) + " played)");
  }
}

void Replay::GameEnds(const GameState& state) {
  // Only stored here: the exit status is not known until EndRun, which compares it all together.
  end_ = CheckpointOf(state, turns_);
  how_ = EndOf(state);
  gameEnded_ = true;
}

void Replay::EndRun(int status) {
  const RecordingStep step = TakeExpected(Kind::End, "ends");
  const bool same = gameEnded_ && step.How == how_ && step.Status == status && step.Mark == end_;
  if (!same) {
    Leave("the game ends (" + EndText(how_, status, end_) + ") otherwise than " + LineOf(step) +
          " records (" + EndText(step.How, step.Status, step.Mark) + ")");
  }
  Matched(end_, how_, status, status);
}

void Replay::Matched(const Checkpoint& mark, GameEnd how, int status, int exitStatus) {
  tell_({.What = ClosingWord::Kind::Summary,
         .Line = "The replay matches the recording: " + std::to_string(mark.Turn) +
                 (mark.Turn == 1 ? " turn, level " : " turns, level ") +
                 std::to_string(mark.Level) + ", score " + std::to_string(mark.Score) + ", " +
                 EndWords(how, status) + DailyTail(reader_.Header())});
  Device().EndRun(exitStatus);
  std::abort();  // EndRun never returns
}

bool Replay::DeviceEndsHere() {
  const RecordingStep& next = reader_.Peek();
  return next.What == Kind::End && EndedByDevice(next.How) && next.Shows == shows_;
}

// Where the device ended the recorded run, the replay ends: the game's state and screen must
// be those recorded there.
void Replay::EndAsRecorded() {
  const RecordingStep step = reader_.Take();
  const GameState none;
  const Checkpoint played = CheckpointOf(state_ != nullptr ? *state_ : none, turns_);
  if (!(played == step.Mark)) {
    Leave("the game's state where the recording ends is not the one " + LineOf(step) +
          " records (" + MarkText(step.Mark) + " recorded, " + MarkText(played) + " played)");
  }
  if (screen_ != nullptr && !(PictureOf(*screen_) == reader_.LastScreen())) {
    Leave("the screen where the recording ends is not the recorded one: " +
          ScreenDifference(PictureOf(*screen_), reader_.LastScreen()));
  }
  HoldLastScreen();
  Matched(played, step.How, step.Status, 0);
}

void Replay::CutShort() {
  HoldLastScreen();
  tell_({.What = ClosingWord::Kind::Summary,
         .Line = "The replay matches the recording as far as it goes: the recording stops " +
                 Where() + " without the game's end"});
  Device().EndRun(CutShortStatus);
  std::abort();  // EndRun never returns
}

// The file the game names must be the one the recording names, compared as the player typed
// it, so a recording replays in every locale and on every system.
void Replay::ExpectName(const RecordingStep& step, const std::string& name, std::string_view verb) {
  const std::string typed = TypedName(name);
  if (typed == step.Text) return;
  Leave("the game " + std::string(verb) + " " + Printable(typed) + " where " + LineOf(step) + " " +
        std::string(verb) + " " + Printable(step.Text));
}

std::unique_ptr<FileReading> Replay::OpenFile(const std::string& name, std::string& reason) {
  ExpectName(TakeExpected(Kind::Load, "loads a file"), name, "loads");
  pending_.clear();
  pendingAt_ = 0;
  readingEnded_ = false;
  if (reader_.Peek().What == Kind::Refused) {
    reason = reader_.Take().Text;
    return nullptr;
  }
  return std::make_unique<ReplayedReading>(*this);
}

std::ptrdiff_t Replay::FillFromRecording(char* into, std::size_t room, std::string& reason) {
  if (readingEnded_) return reason.empty() ? 0 : -1;
  std::size_t given = 0;
  while (given < room) {
    if (pendingAt_ == pending_.size()) {
      if (DeviceEndsHere()) EndAsRecorded();  // a signal came during the reading
      const Kind next = reader_.Peek().What;
      if (next != Kind::Data) {
        // What the game read so far first; the end or the failure at the next fill.
        if (given > 0) break;
        if (next == Kind::EndOfFile || next == Kind::Unreadable) {
          const RecordingStep end = reader_.Take();
          readingEnded_ = true;
          if (next == Kind::EndOfFile) return 0;
          reason = end.Text.empty() ? "Input/output error" : end.Text;
          return -1;
        }
        (void)TakeExpected(Kind::Data, "reads more of a file");
      }
      pending_ = reader_.Take().Text;
      pendingAt_ = 0;
    }
    const std::size_t count = std::min(room - given, pending_.size() - pendingAt_);
    std::memcpy(into + given, pending_.data() + pendingAt_, count);
    given += count;
    pendingAt_ += count;
  }
  return static_cast<std::ptrdiff_t>(given);
}

std::string Replay::WriteFile(const std::string& name, std::string_view bytes) {
  ExpectName(TakeExpected(Kind::Save, "saves a file"), name, "saves");
  std::string reason;
  if (reader_.Peek().What == Kind::Refused) reason = reader_.Take().Text;
  if (saves_ != nullptr && reason.empty()) {
    if (const std::string failure = saves_->WriteFile(PlainName(name), bytes); !failure.empty()) {
      tell_({.What = ClosingWord::Kind::Problem,
             .Line = "the replayed game's save " + Printable(PlainName(name)) +
                     " was not written: " + failure});
    }
  }
  return reason;
}
