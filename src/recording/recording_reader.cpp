#include "recording/recording_reader.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/numbers.hpp"
#include "recording/recording_text.hpp"

namespace {

RecordingStep StepOf(RecordingStep::Kind kind, int line = 0) {
  RecordingStep step;
  step.What = kind;
  step.Line = line;
  return step;
}

// Splits at single spaces, so two in a row give an empty field that no number or word matches,
// while one space at the very end adds nothing.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    fields.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return fields;
}

// At most 20 decimal digits, whose value is at most `largest`.
std::optional<std::uint64_t> Unsigned(std::string_view digits, std::uint64_t largest) {
  if (digits.size() > 20) return std::nullopt;
  return DecimalNumber(digits, largest);
}

// The negative side reaches one further, so -32768 is accepted and 32768 is not. The sign is put
// on in a wider type, where 32768 still fits.
std::optional<std::int16_t> GameNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const auto magnitude = Unsigned(text, negative ? 32768 : 32767);
  if (!magnitude) return std::nullopt;
  const auto value = static_cast<long long>(*magnitude);
  return static_cast<std::int16_t>(negative ? -value : value);
}

// Exactly eight digits, with a to f in lower case only.
std::optional<std::uint32_t> Hex8(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value << 4U | digit;
  }
  return value;
}

// "level L score S state H", the fields of every checkpoint, from `at` on.
std::optional<Checkpoint> CheckpointFields(const std::vector<std::string_view>& fields,
                                           std::size_t at) {
  // The size is tested first, which makes the indexing below valid. It must match exactly: a turn
  // starts these fields at 1 and has 7 in all, an end starts them at 5 and has 11. The Turn member
  // stays 0 for the caller to set.
  if (fields.size() != at + 6 || fields[at] != "level" || fields[at + 2] != "score" ||
      fields[at + 4] != "state") {
    return std::nullopt;
  }
  const auto level = GameNumber(fields[at + 1]);
  const auto score = GameNumber(fields[at + 3]);
  const auto state = Hex8(fields[at + 5]);
  if (!level || !score || !state) return std::nullopt;
  return Checkpoint{.Level = *level, .Score = *score, .State = *state};
}

std::optional<GameEnd> GameEndNamed(std::string_view name) {
  for (const GameEnd end :
       {GameEnd::Quit, GameEnd::Destroyed, GameEnd::WrongCode, GameEnd::KeysRanOut,
        GameEnd::OutputGone, GameEnd::HangUp, GameEnd::Signal}) {
    if (GameEndName(end) == name) return end;
  }
  return std::nullopt;
}

// The program line names the game and its version ("crisis 1.0.0", "crisis 1.0.0 (web page)"):
// a recording proves the game, not the build, so any version's replays here, and where one
// plays otherwise its checkpoints say so.
bool IsThisGame(std::string_view program) {
  constexpr std::string_view kName = "crisis";
  return program.substr(0, kName.size()) == kName &&
         (program.size() == kName.size() || program[kName.size()] == ' ');
}

// A line's first word, and what follows the space after it.
std::pair<std::string_view, std::string_view> WordAndRest(std::string_view line) {
  const std::size_t space = line.find(' ');
  return {line.substr(0, space),
          space == std::string_view::npos ? std::string_view() : line.substr(space + 1)};
}

// What the stores give as a reason: the system's words, printable ASCII.
bool IsReason(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 127; });
}

}  // namespace

RecordingReader::RecordingReader(FileReading& file, std::function<void()> betweenReads)
    : file_(file), bytes_(FillFrom(file, std::move(betweenReads))) {}

// Steps still queued are dropped, so the break is the next thing a caller sees. This matters for
// an End already queued when something is found after the last screen.
void RecordingReader::Break(std::string why) {
  ahead_.clear();
  last_ = StepOf(RecordingStep::Kind::Broken, lineNumber_);
  last_.Text = std::move(why);
  over_ = true;
}

std::string RecordingReader::Problem() const {
  return "line " + std::to_string(last_.Line) + ": " + last_.Text;
}

// The next line without its line end (a CR before the LF goes too); the file's last line
// counts without one. False at the file's end, or when the file broke its limits.
bool RecordingReader::ReadLine() {
  if (over_) return false;
  line_.clear();
  ++lineNumber_;
  for (;;) {
    const std::string_view ahead = bytes_.Ahead();
    if (ahead.empty()) {
      if (!bytes_.Failed()) return !line_.empty();
      Break("the recording could not be read: " + file_.Reason());
      return false;
    }
    const std::size_t lineEnd = ahead.find('\n');
    const std::size_t length = lineEnd == std::string_view::npos ? ahead.size() : lineEnd;
    const std::size_t count = length + (lineEnd != std::string_view::npos ? 1 : 0);
    line_.append(ahead.data(), length);
    bytes_.Take(count);
    taken_ += count;
    if (taken_ > RecordingLimit) {
      Break("the recording is larger than 64 MiB");
      return false;
    }
    // A CR that another byte follows within the line: the file's lines end in CR alone. Only
    // within the line's limit, so the same file breaks at the same place however it is read.
    if (const std::size_t cr = line_.find('\r');
        cr != std::string::npos && cr + 1 < line_.size() && cr + 1 <= RecordingLineLimit) {
      Break(
          "the recording's lines end in a carriage return alone (CR): a recording's lines end "
          "in LF, or CR LF");
      return false;
    }
    if (line_.size() > RecordingLineLimit) {
      Break("the line is longer than " + std::to_string(RecordingLineLimit) + " bytes");
      return false;
    }
    if (lineEnd != std::string_view::npos) {
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      return true;
    }
  }
}

// The next line that is neither blank nor a comment.
bool RecordingReader::ReadMeaningfulLine() {
  while (ReadLine()) {
    if (!line_.empty() && line_.front() != '#') return true;
  }
  return false;
}

bool RecordingReader::ReadHeader() {
  if (!ReadLine()) {
    if (!over_) Break("the file is empty, not a recording");
    return false;
  }
  const std::string start = std::string(RecordingFormatName) + " ";
  if (line_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    Break(
        "the recording starts with a byte-order mark (EF BB BF), which an editor added: a "
        "recording is UTF-8 without one");
    return false;
  }
  if (line_.compare(0, 2, "\xFF\xFE") == 0 || line_.compare(0, 2, "\xFE\xFF") == 0) {
    Break(
        "the recording is UTF-16 (it starts with UTF-16's byte-order mark): a recording is "
        "UTF-8 without one");
    return false;
  }
  if (line_.compare(0, start.size(), start) != 0) {
    Break("this is not a recording: a recording starts with \"" + start + "1\"");
    return false;
  }
  const auto version = Unsigned(std::string_view(line_).substr(start.size()), 1'000'000'000);
  if (!version || *version == 0) {
    Break("the recording's version is not a number");
    return false;
  }
  if (*version > RecordingVersion) {
    Break("a recording of version " + std::to_string(*version) +
          ", newer than this program replays (version " + std::to_string(RecordingVersion) + ")");
    return false;
  }
  std::string_view rest;
  if (!ReadBlockLine("program", rest)) return false;
  if (!IsThisGame(rest)) {
    Break("the recording is of another program: its \"program\" line names " + QuotedText(rest) +
          ", not crisis");
    return false;
  }
  header_.Program = rest;
  if (!ReadBlockLine("seed", rest)) return false;
  const auto seed = Unsigned(rest, UINT64_MAX);
  if (!seed) {
    Break("the seed is not a number from 0 to 18446744073709551615");
    return false;
  }
  header_.Seed = *seed;
  return ReadDailyLine();
}

// The day's game names its date right after the seed, and nowhere else; any other line there
// is the recording's first step.
bool RecordingReader::ReadDailyLine() {
  if (!ReadMeaningfulLine()) {
    // Cut off after the seed, or broken there: the replay says so at its first step.
    if (!over_) {
      last_ = StepOf(RecordingStep::Kind::Finished, lineNumber_ - 1);
      over_ = true;
    }
    return true;
  }
  const auto [word, text] = WordAndRest(line_);
  if (word != "daily") {
    ReadStep(word, text);
    return true;
  }
  const auto date = DateFromText(text);
  if (!date) {
    Break(QuotedText(text) + " is no date: the day's game is \"daily YYYY-MM-DD\"");
    return false;
  }
  if (DailySeed(*date) != header_.Seed) {
    Break("the day's game of " + DateText(*date) + " has the seed " +
          std::to_string(DailySeed(*date)) + ", not " + std::to_string(header_.Seed));
    return false;
  }
  header_.Daily = date;
  return true;
}

// The next meaningful line, which must be `word` and what follows it.
bool RecordingReader::ReadBlockLine(std::string_view word, std::string_view& rest) {
  if (!ReadMeaningfulLine()) {
    if (!over_)
      Break("the recording is cut off where its \"" + std::string(word) + "\" line belongs");
    return false;
  }
  const std::string_view line = line_;
  // The word must end where the line ends or at a space: "screen" alone is accepted with an empty
  // rest, "screens" is not.
  if (line.substr(0, word.size()) != word ||
      (line.size() > word.size() && line[word.size()] != ' ')) {
    Break("a \"" + std::string(word) + "\" line belongs here");
    return false;
  }
  rest = line.size() > word.size() ? line.substr(word.size() + 1) : std::string_view();
  return true;
}

// The reference is good until that step is taken; peeking again reads nothing more while a step is
// queued.
const RecordingStep& RecordingReader::Peek() {
  ReadSteps();
  return ahead_.empty() ? last_ : ahead_.front();
}

RecordingStep RecordingReader::Take() {
  ReadSteps();
  // Copied, not moved out, because the same closing step must be returned on later calls.
  if (ahead_.empty()) return last_;
  RecordingStep step = std::move(ahead_.front());
  ahead_.pop_front();
  return step;
}

void RecordingReader::ReadSteps() {
  while (ahead_.empty() && !over_) {
    if (!ReadMeaningfulLine()) {
      if (!over_) {
        last_ = StepOf(RecordingStep::Kind::Finished, lineNumber_ - 1);
        over_ = true;
      }
      return;
    }
    const auto [word, rest] = WordAndRest(line_);
    ReadStep(word, rest);
  }
}

// Stamps the line read last, so it suits only steps whose text ends on that line.
void RecordingReader::Push(RecordingStep step) {
  step.Line = lineNumber_;
  ahead_.push_back(std::move(step));
}

void RecordingReader::ReadStep(std::string_view word, std::string_view rest) {
  using Kind = RecordingStep::Kind;
  const After after = std::exchange(after_, After::Other);
  const bool inLoad = after == After::Load || after == After::Reading;
  if (word == "keys") {
    std::vector<KeyEvent> keys;
    std::string why = ReadKeyText(rest, keys);
    if (why.empty() && keys.empty()) why = "a line of keys with no key";
    if (!why.empty()) return Break(why);
    for (const KeyEvent key : keys) {
      RecordingStep step = StepOf(Kind::Key);
      step.Key = key;
      Push(std::move(step));
    }
  } else if (word == "turn") {
    ReadTurn(rest);
  } else if (word == "load" || word == "save") {
    ReadFileStep(word == "load" ? Kind::Load : Kind::Save, rest, true);
    after_ = word == "load" ? After::Load : After::Save;
  } else if (word == "refused") {
    ReadFileStep(Kind::Refused, rest, after == After::Load || after == After::Save);
  } else if (word == "data") {
    ReadFileStep(Kind::Data, rest, inLoad);
    after_ = After::Reading;
  } else if (word == "eof") {
    if (!rest.empty()) return Break("\"eof\" stands alone on its line");
    ReadFileStep(Kind::EndOfFile, rest, inLoad);
  } else if (word == "unreadable") {
    ReadFileStep(Kind::Unreadable, rest, inLoad);
  } else if (word == "end") {
    ReadEnd(rest);
  } else if (word == "daily") {
    Break("the day's date belongs right after the seed");
  } else {
    Break(QuotedText(word) + " is no line of a recording");
  }
}

void RecordingReader::ReadTurn(std::string_view rest) {
  const auto fields = Fields(rest);
  const auto number = Unsigned(fields.empty() ? std::string_view() : fields[0], 1'000'000'000);
  auto mark = CheckpointFields(fields, 1);
  if (!number || !mark) return Break("a turn is \"turn N level L score S state HHHHHHHH\"");
  if (static_cast<int>(*number) != lastTurn_ + 1) {
    return Break("turn " + std::to_string(*number) + " follows turn " + std::to_string(lastTurn_));
  }
  lastTurn_ = static_cast<int>(*number);
  mark->Turn = lastTurn_;
  RecordingStep step = StepOf(RecordingStep::Kind::Turn);
  step.Mark = *mark;
  Push(std::move(step));
}

void RecordingReader::ReadFileStep(RecordingStep::Kind kind, std::string_view rest, bool allowed) {
  if (!allowed) {
    return Break(kind == RecordingStep::Kind::Refused
                     ? "a refusal belongs right after its load or save"
                     : "a file's bytes and end belong right after its load");
  }
  RecordingStep step = StepOf(kind);
  if (std::string why = ReadByteText(rest, step.Text, RecordingDataLineLimit); !why.empty()) {
    return Break(why);
  }
  // A store always says why; a refusal without a reason would be a save that succeeded.
  if (kind == RecordingStep::Kind::Refused && !IsReason(step.Text)) {
    return Break("a refusal gives the system's reason, in printable ASCII");
  }
  Push(std::move(step));
}

void RecordingReader::ReadEnd(std::string_view rest) {
  const auto fields = Fields(rest);
  // The field after `name`, when the fields hold `name` at `at`.
  const auto value = [&fields](std::size_t at, std::string_view name, std::uint64_t largest) {
    return fields.size() > at + 1 && fields[at] == name ? Unsigned(fields[at + 1], largest)
                                                        : std::nullopt;
  };
  const auto how = GameEndNamed(fields.empty() ? std::string_view() : fields[0]);
  const auto status = value(1, "status", UINT32_MAX);
  // The device's ends say where they came: after how many screens since the last key.
  const bool byDevice = how && EndedByDevice(*how);
  const auto shows = byDevice ? value(3, "shows", 1'000'000'000) : std::nullopt;
  const std::size_t at = byDevice ? 5 : 3;
  const auto turns = value(at, "turns", 1'000'000'000);
  auto mark = CheckpointFields(fields, at + 2);
  if (!how || !status || (byDevice && !shows) || !turns || !mark) {
    return Break(
        "an end is \"end quit|destroyed|wrong-code status N turns T level L score S state "
        "HHHHHHHH\" (keys-ran-out|output-gone|hang-up|signal with \"shows W\" after the "
        "status)");
  }
  mark->Turn = static_cast<int>(*turns);
  RecordingStep step = StepOf(RecordingStep::Kind::End, lineNumber_);
  step.Mark = *mark;
  step.How = *how;
  step.Status = static_cast<int>(static_cast<std::uint32_t>(*status));
  step.Shows = shows ? static_cast<int>(*shows) : -1;
  if (!ReadLastScreen()) return;
  ahead_.push_back(std::move(step));
  CheckNothingFollows();
}

// Reads all rows of glyphs, then all rows of colours, then the cursor. A false return means that
// Break has already given the reason. LastScreen is filled as the rows arrive, so it is whole only
// after a true return.
bool RecordingReader::ReadLastScreen() {
  std::string_view rest;
  for (int row = 0; row < Screen::Rows; ++row) {
    if (!ReadBlockLine("screen", rest)) return false;
    std::string glyphs;
    if (std::string why = ReadByteText(rest, glyphs, Screen::Columns); !why.empty()) {
      // Matches the text ReadByteText builds from its limit, here 80. A change to that wording or
      // to the screen's width must be made here too.
      Break(why == "more than 80 bytes" ? "a row of the screen holds more than 80 characters"
                                        : why);
      return false;
    }
    // A short row is filled up with blanks, so the loop below always finds a full row of glyphs.
    glyphs.resize(Screen::Columns, ' ');
    for (int column = 0; column < Screen::Columns; ++column) {
      lastScreen_.At(row, column).Glyph =
          static_cast<std::uint8_t>(glyphs[static_cast<std::size_t>(column)]);
    }
  }
  for (int row = 0; row < Screen::Rows; ++row) {
    if (!ReadBlockLine("colours", rest)) return false;
    // One digit is one cell's colour, 0 to 15, so the length must be exact; "c" becomes 12.
    const bool good =
        rest.size() == Screen::Columns && std::all_of(rest.begin(), rest.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
    if (!good) {
      Break("a row of colours is 80 hexadecimal digits");
      return false;
    }
    for (int column = 0; column < Screen::Columns; ++column) {
      const char c = rest[static_cast<std::size_t>(column)];
      lastScreen_.At(row, column).Colour =
          static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
  }
  if (!ReadBlockLine("cursor", rest)) return false;
  const auto fields = Fields(rest);
  // The limits are the last row and the last column, so a cursor outside the screen is refused.
  const auto row = fields.size() == 2 ? Unsigned(fields[0], Screen::Rows - 1) : std::nullopt;
  const auto column = fields.size() == 2 ? Unsigned(fields[1], Screen::Columns - 1) : std::nullopt;
  if (!row || !column) {
    Break("the cursor is \"cursor ROW COLUMN\", on the screen");
    return false;
  }
  lastScreen_.CursorRow = static_cast<int>(*row);
  lastScreen_.CursorColumn = static_cast<int>(*column);
  return true;
}

// After the last screen only comments and blank lines may follow.
void RecordingReader::CheckNothingFollows() {
  // Called with the End already queued. If a line follows, Break removes that End and the caller
  // gets Broken in its place; otherwise Finished is set to come after it.
  if (ReadMeaningfulLine()) {
    Break("the recording goes on after its last screen");
    return;
  }
  if (!over_) {
    last_ = StepOf(RecordingStep::Kind::Finished, lineNumber_ - 1);
    over_ = true;
  }
}
