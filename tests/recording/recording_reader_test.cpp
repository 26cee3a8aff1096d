// The recording's reader: a good recording step by step in pieces of any size, and every way a
// file can break the format said with its line, never more than a line held and never more
// than 64 MiB read.

#include "recording/recording_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/recording_support.hpp"

namespace {

using Kind = RecordingStep::Kind;

const std::string kHeader = "crisis-recording 1\nprogram crisis 1.0.0\nseed 42\n";

// Builds the 51 lines that close a recording: 25 rows of text, 25 rows of colours and the cursor.
// A bare "screen" line is an empty row. The first row is coloured e, which is 14, and the others
// 7, so that a mix-up of rows would show.
std::string LastScreenLines(const std::string& firstRow = "Nova's Stats...    Level 2") {
  std::string lines = "screen " + firstRow + "\n";
  for (int row = 1; row < 25; ++row) lines += "screen\n";
  lines += "colours " + std::string(80, 'e') + "\n";
  for (int row = 1; row < 25; ++row) lines += "colours " + std::string(80, '7') + "\n";
  return lines + "cursor 24 3\n";
}

const std::string kEnd = "end quit status 0 turns 1 level 2 score 3 state deadbeef\n";

const std::string kGood = kHeader +
                          "# a comment, and a blank line\n"
                          "\n"
                          "keys xn<F1>\n"
                          "turn 1 level 0 score -5 state 0000abcd\n"
                          "load A.OXL\n"
                          "data Anna<CR><LF>\n"
                          "data Nova\n"
                          "eof\n"
                          "load B.OXL\n"
                          "refused No such file or directory\n"
                          "save C.OXL\n"
                          "save D.OXL\n"
                          "refused Permission denied\n"
                          "load E.OXL\n"
                          "unreadable Input/output error\n" +
                          kEnd + LastScreenLines();

// The part of a step that can be compared for every kind. The key and the checkpoint are not in
// it, so the tests look at those on the step itself.
struct Expected {
  Kind What;
  int Line;
  std::string Text;
};

// Takes steps up to and including the first Finished or Broken one. A reader that gave neither
// would keep this loop running for ever.
std::vector<Expected> Steps(RecordingReader& reader) {
  std::vector<Expected> steps;
  for (;;) {
    const RecordingStep step = reader.Take();
    steps.push_back({step.What, step.Line, step.Text});
    if (step.What == Kind::Finished || step.What == Kind::Broken) return steps;
  }
}

// Stands in the same namespace as Expected, so that the comparison of two vectors finds it by the
// type of their elements.
bool operator==(const Expected& a, const Expected& b) {
  return a.What == b.What && a.Line == b.Line && a.Text == b.Text;
}

TEST(RecordingReader, ReadsEveryStepOfAGoodRecordingWithItsLine) {
  StringReading file(kGood);
  RecordingReader reader(file, [] {});
  ASSERT_TRUE(reader.ReadHeader()) << reader.Problem();
  EXPECT_EQ(reader.Header().Program, "crisis 1.0.0");
  EXPECT_EQ(reader.Header().Seed, 42U);
  const RecordingStep first = reader.Take();
  EXPECT_TRUE(first.What == Kind::Key && !first.Key.Extended && first.Key.Code == 'x');
  (void)reader.Take();
  const RecordingStep f1 = reader.Take();
  // F1 is an extended key with code 59. The same code without the flag would be the character ";".
  EXPECT_TRUE(f1.Key.Extended && f1.Key.Code == 59);
  const RecordingStep turn = reader.Take();
  EXPECT_EQ(turn.What, Kind::Turn);
  // The state is written as eight hexadecimal digits, so 0000abcd reads as 0xabcd.
  EXPECT_EQ(turn.Mark, (Checkpoint{.Turn = 1, .Level = 0, .Score = -5, .State = 0xabcd}));
  // From the load on, each step carries its text decoded: "Anna<CR><LF>" arrives as six bytes, and
  // the line end of the recording itself is not among them.
  const std::vector<Expected> rest = Steps(reader);
  const std::vector<Expected> expected = {
      {Kind::Load, 8, "A.OXL"},
      {Kind::Data, 9, "Anna\r\n"},
      {Kind::Data, 10, "Nova"},
      {Kind::EndOfFile, 11, ""},
      {Kind::Load, 12, "B.OXL"},
      {Kind::Refused, 13, "No such file or directory"},
      {Kind::Save, 14, "C.OXL"},
      {Kind::Save, 15, "D.OXL"},
      {Kind::Refused, 16, "Permission denied"},
      {Kind::Load, 17, "E.OXL"},
      {Kind::Unreadable, 18, "Input/output error"},
      {Kind::End, 19, ""},
      {Kind::Finished, 70, ""},
  };
  EXPECT_EQ(rest, expected);
  EXPECT_EQ(reader.LastScreen().At(0, 0).Glyph, 'N');
  // The first row has 26 characters, so the "2" is in column 25 and the row is filled with blanks
  // from column 26 on.
  EXPECT_EQ(reader.LastScreen().At(0, 25).Glyph, '2');
  EXPECT_EQ(reader.LastScreen().At(0, 26).Glyph, ' ');
  EXPECT_EQ(reader.LastScreen().At(0, 79).Colour, 14);
  EXPECT_EQ(reader.LastScreen().At(24, 0).Colour, 7);
  EXPECT_EQ(reader.LastScreen().CursorRow, 24);
  EXPECT_EQ(reader.LastScreen().CursorColumn, 3);
  EXPECT_EQ(reader.Take().What, Kind::Finished);  // for ever after
}

TEST(RecordingReader, ReadsTheSameInPiecesOfAnySizeThroughSignalsAndWindowsLineEnds) {
  StringReading whole(kGood);
  RecordingReader wholeReader(whole, [] {});
  ASSERT_TRUE(wholeReader.ReadHeader());
  // The steps from the whole text are the measure for every other way of reading it.
  const std::vector<Expected> expected = Steps(wholeReader);
  std::string crlf;
  // Gives each line a CR LF end. The expected texts and line numbers stay the same, so the CR may
  // neither end up in a step's text nor count as a line.
  for (const char c : kGood) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Way {
    std::string Text;
    std::size_t Piece;
    int InterruptEvery;
  };
  // Pieces of 1, 5 and 7 bytes cut through words, key names and CR LF pairs, so the reader has to
  // keep an unfinished line from one read to the next.
  for (const Way& way : {Way{kGood, 1, 0}, Way{kGood, 7, 3}, Way{crlf, 5, 2}}) {
    SCOPED_TRACE(way.Piece);
    StringReading file(way.Text, way.Piece, way.InterruptEvery);
    int calls = 0;
    RecordingReader reader(file, [&calls] { ++calls; });
    ASSERT_TRUE(reader.ReadHeader()) << reader.Problem();
    EXPECT_EQ(Steps(reader), expected);
    // The callback must run at least once for each full piece, so with pieces of one byte it runs
    // at least as often as the text has bytes.
    EXPECT_GE(calls, static_cast<int>(way.Text.size() / way.Piece));
  }
}

TEST(RecordingReader, ALastLineWithoutItsLineEndCountsAndTheEndOfTheFileIsNoEnd) {
  StringReading file(kHeader + "keys ab");
  RecordingReader reader(file, [] {});
  ASSERT_TRUE(reader.ReadHeader());
  EXPECT_EQ(reader.Take().Key.Code, 'a');
  EXPECT_EQ(reader.Take().Key.Code, 'b');
  const RecordingStep end = reader.Take();
  // Finished comes without an End step before it. That is how a caller tells a recording that was
  // cut off from a complete one, since the reader itself calls neither of them broken.
  EXPECT_EQ(end.What, Kind::Finished);
  EXPECT_EQ(end.Line, 4);
}

// The header's problem, or the first step's that is broken; "no problem" otherwise.
std::string ProblemOf(const std::string& text) {
  // Runs the reader to its first problem, so a case may hold any number of good lines before the
  // bad one.
  StringReading file(text);
  RecordingReader reader(file, [] {});
  if (!reader.ReadHeader()) return reader.Problem();
  for (;;) {
    const Kind what = reader.Take().What;
    if (what == Kind::Broken) return reader.Problem();
    if (what == Kind::Finished) return "no problem";
  }
}

struct ProblemCase {
  std::string Text;
  std::string Problem;
};

TEST(RecordingReader, AFileThatBreaksTheFormatIsRefusedWithItsLineAndWhy) {
  const std::string end = "end quit status 0 turns 0 level 0 score 0 state 00000000\n";
  std::string tooWide = LastScreenLines(std::string(81, 'x'));
  std::string badColours = LastScreenLines();
  badColours.replace(badColours.find("colours ") + 8, 1, "g");
  std::string offScreen = LastScreenLines();
  offScreen.replace(offScreen.find("cursor 24 3"), 11, "cursor 25 0");
  const ProblemCase cases[] = {
      {"", "line 1: the file is empty, not a recording"},
      {"Anna\r\nNova\r\n0\r\n",
       "line 1: this is not a recording: a recording starts with \"crisis-recording 1\""},
      {"crisis-recording 2\nprogram crisis 2.0.0\nseed 1\n",
       "line 1: a recording of version 2, newer than this program replays (version 1)"},
      {"crisis-recording one\n", "line 1: the recording's version is not a number"},
      {"\xEF\xBB\xBF" + kHeader,
       "line 1: the recording starts with a byte-order mark (EF BB BF), which an editor added: a "
       "recording is UTF-8 without one"},
      {std::string("\xFF\xFE"
                   "c\0r\0i\0",
                   8),
       "line 1: the recording is UTF-16 (it starts with UTF-16's byte-order mark): a recording is "
       "UTF-8 without one"},
      {"crisis-recording 1\rprogram crisis 1.0.0\rseed 1\r",
       "line 1: the recording's lines end in a carriage return alone (CR): a recording's lines "
       "end in LF, or CR LF"},
      {kHeader + "keys a\rkeys b\n",
       "line 4: the recording's lines end in a carriage return alone (CR): a recording's lines "
       "end in LF, or CR LF"},
      {kHeader + "keys " + std::string(4000, 'a') + "\rb\n",
       "line 4: the recording's lines end in a carriage return alone (CR): a recording's lines "
       "end in LF, or CR LF"},
      {kHeader + "keys " + std::string(5000, 'a') + "\rb\n",
       "line 4: the line is longer than 4096 bytes"},
      {"crisis-recording 1\n",
       "line 2: the recording is cut off where its \"program\" line belongs"},
      {"crisis-recording 1\nseed 1\n", "line 2: a \"program\" line belongs here"},
      {"crisis-recording 1\nprogram other 1.0.0\nseed 1\n",
       "line 2: the recording is of another program: its \"program\" line names \"other 1.0.0\", "
       "not crisis"},
      {"crisis-recording 1\nprogram crisisx 1.0.0\nseed 1\n",
       "line 2: the recording is of another program: its \"program\" line names \"crisisx "
       "1.0.0\", not crisis"},
      {"crisis-recording 1\nprogram crisis 0.1\nseed 18446744073709551616\n",
       "line 3: the seed is not a number from 0 to 18446744073709551615"},
      {"crisis-recording 1\nprogram crisis 0.1\nseed -1\n",
       "line 3: the seed is not a number from 0 to 18446744073709551615"},
      {kHeader + "keys\n", "line 4: a line of keys with no key"},
      {kHeader + "keys a\nkeys <Nope>\n", "line 5: \"<Nope>\" names no key or byte"},
      {kHeader + "dance 1\n", "line 4: \"dance\" is no line of a recording"},
      {kHeader + "\x1b]0;title\x07\n", "line 4: \"?]0;title?\" is no line of a recording"},
      {kHeader + "turn 2 level 0 score 0 state 00000000\n", "line 4: turn 2 follows turn 0"},
      {kHeader + "turn 1 level 0 score 0 state 0000000x\n",
       "line 4: a turn is \"turn N level L score S state HHHHHHHH\""},
      {kHeader + "turn 1 level 40000 score 0 state 00000000\n",
       "line 4: a turn is \"turn N level L score S state HHHHHHHH\""},
      {kHeader + "data abc\n", "line 4: a file's bytes and end belong right after its load"},
      {kHeader + "load A\nkeys x\neof\n",
       "line 6: a file's bytes and end belong right after its load"},
      {kHeader + "refused no\n", "line 4: a refusal belongs right after its load or save"},
      {kHeader + "load A\ndata x\nrefused no\n",
       "line 6: a refusal belongs right after its load or save"},
      {kHeader + "load A\neof now\n", "line 5: \"eof\" stands alone on its line"},
      {kHeader + "save A\nrefused\n",
       "line 5: a refusal gives the system's reason, in printable ASCII"},
      {kHeader + "load A\nrefused <Esc>[2J\n",
       "line 5: a refusal gives the system's reason, in printable ASCII"},
      {kHeader + "load A\nrefused Not \xc3\xa9\n",
       "line 5: a refusal gives the system's reason, in printable ASCII"},
      {kHeader + "end quit status 0\n",
       "line 4: an end is \"end quit|destroyed|wrong-code status N turns T level L score S state "
       "HHHHHHHH\" (keys-ran-out|output-gone|hang-up|signal with \"shows W\" after the status)"},
      {kHeader + "end keys-ran-out status 129 turns 1 level 0 score 0 state 0000000a\n",
       "line 4: an end is \"end quit|destroyed|wrong-code status N turns T level L score S state "
       "HHHHHHHH\" (keys-ran-out|output-gone|hang-up|signal with \"shows W\" after the status)"},
      {kHeader + end, "line 5: the recording is cut off where its \"screen\" line belongs"},
      {kHeader + end + "screen\ncursor 0 0\n", "line 6: a \"screen\" line belongs here"},
      {kHeader + end + tooWide, "line 5: a row of the screen holds more than 80 characters"},
      {kHeader + end + badColours, "line 30: a row of colours is 80 hexadecimal digits"},
      {kHeader + end + offScreen, "line 55: the cursor is \"cursor ROW COLUMN\", on the screen"},
      {kHeader + end + LastScreenLines() + "# fine\n\nkeys x\n",
       "line 58: the recording goes on after its last screen"},
      {kHeader + "keys " + std::string(5000, 'a') + "\n",
       "line 4: the line is longer than 4096 bytes"},
      {kHeader + "keys ab\n" + end + LastScreenLines() + "# only comments after it\n",
       "no problem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 120));
    EXPECT_EQ(ProblemOf(c.Text), c.Problem);
  }
}

// An endless file of comment lines, as /dev/zero-like files or a FIFO fed for ever would be.
class EndlessComments final : public FileReading {
 public:
  // The first call gives the header alone, so the reader must offer room for its 48 bytes at once.
  // Each later call fills all the room it is offered and never reports an end.
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    if (!headerGiven_) {
      headerGiven_ = true;
      const std::size_t count = std::min(room, kHeader.size());
      std::copy_n(kHeader.data(), count, into);
      return static_cast<std::ptrdiff_t>(count);
    }
    // Every 1000th byte is a line end. Counting from given_ and not from the start of the buffer
    // keeps the lines at 1000 bytes whatever room is offered, well under the limit of 4096 for a
    // line.
    for (std::size_t i = 0; i < room; ++i) into[i] = (given_ + i) % 1000 == 999 ? '\n' : '#';
    given_ += room;
    return static_cast<std::ptrdiff_t>(room);
  }
  std::string Reason() const override { return {}; }
  std::size_t Given() const { return given_; }

 private:
  bool headerGiven_ = false;
  std::size_t given_ = 0;
};

TEST(RecordingReader, AnEndlessFileEndsAt64MiBWithoutHoldingMoreThanALine) {
  EndlessComments file;
  RecordingReader reader(file, [] {});
  ASSERT_TRUE(reader.ReadHeader());
  // A single call has to pass over all the comment lines, since none of them makes a step.
  const RecordingStep step = reader.Take();
  EXPECT_EQ(step.What, Kind::Broken);
  EXPECT_EQ(step.Text, "the recording is larger than 64 MiB");
  EXPECT_GT(step.Line, 60000);
  // The reader may notice the limit only after a read that crosses it, so 64 KiB beyond it are
  // allowed.
  EXPECT_LE(file.Given(), RecordingLimit + (std::size_t{64} << 10));
}

class FailingReading final : public FileReading {
 public:
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    if (given_) return -1;
    given_ = true;
    const std::string start = kHeader + "keys ab";
    const std::size_t count = std::min(room, start.size());
    std::copy_n(start.data(), count, into);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string Reason() const override { return "Input/output error"; }

 private:
  bool given_ = false;
};

TEST(RecordingReader, AReadErrorIsAnErrorNeverAnEnd) {
  FailingReading file;
  RecordingReader reader(file, [] {});
  ASSERT_TRUE(reader.ReadHeader());
  // The unfinished "keys ab" must not come out as keys. At a true end of the file it would count
  // as the last line, but after a failed read nobody knows what should have followed.
  const RecordingStep step = reader.Take();
  EXPECT_EQ(step.What, Kind::Broken);
  // Problem() puts the line number in front, while the step's Text holds the reason alone.
  EXPECT_EQ(reader.Problem(), "line 4: the recording could not be read: Input/output error");
}

}  // namespace
