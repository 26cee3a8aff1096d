// Recording a run and replaying it on the test console: the replay plays the same game with the
// same delays and tones, needs no file of the player's and writes none, and where the recording
// and the game part it stops with status 1 and says where.

#include "recording/replay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/session.hpp"
#include "recording/recorder.hpp"
#include "savegame/save_format.hpp"
#include "support/memory_file_store.hpp"
#include "support/recording_support.hpp"
#include "support/test_console.hpp"

namespace {

// A campaign at level 0 whose ship destroys anything with one shot.
const SavedCampaign kStrong = {.FirstName = "Anna",
                               .ShipName = "Nova",
                               .Score = 60,
                               .Experience = 0,
                               .Level = 0,
                               .MaxShields = 900,
                               .Shields = 800,
                               .WeaponLevel = 900,
                               .Torpedoes = 5,
                               .Code = "AbC12"};

// Past the title, a load of a missing file, then TEST with its code; a won fight (the enemy
// shown, a phaser, the pause after it), a save at the next hail and its fight, then a quit.
const std::string kKeys =
    "x"
    "yGONE\r"
    "yTEST\rAbC12\r"
    "a"
    "k"
    "f"
    "k"
    "sSLOT\r"
    "k"
    "f"
    "k"
    "q";

struct Outcome {
  int Status = -1;
  std::vector<ClosingWord> Words;
  std::vector<DeviceEvent> Events;
};

Teller Keep(Outcome& run) {
  return [&run](const ClosingWord& word) { run.Words.push_back(word); };
}

void Play(ConsoleDevice& device, FileStore& files, const SessionPlan& plan, Outcome& run) {
  try {
    PlaySession(device, files, plan);
  } catch (const RunEnded& ended) {
    run.Status = ended.Status;
  } catch (const KeysExhausted&) {
  }
}

// Plays the keys from seed 7, recording into `output` when given.
Outcome PlayKeys(const std::string& keys, RecordingOutput* output, FileStore& files) {
  Outcome run;
  TestDevice device;
  device.AddKeys(keys);
  Play(device, files,
       {.Seed = 7,
        .Daily = std::nullopt,
        .Fast = false,
        .Record = output,
        .Program = "crisis test",
        .Replay = nullptr,
        .ReplaySaves = nullptr,
        .Tell = Keep(run),
        .Guide = "the guide"},
       run);
  run.Events = device.Events();
  return run;
}

// Replays the text on a device of its own (or the one given), the saves going to `saves`.
Outcome ReplayText(const std::string& text, FileStore& files, FileStore* saves = nullptr,
                   ConsoleDevice* device = nullptr, bool fast = false) {
  Outcome run;
  StringReading file(text);
  RecordingReader reader(file, [] {});
  if (!reader.ReadHeader()) {
    run.Words.push_back({.What = ClosingWord::Kind::Problem, .Line = reader.Problem()});
    return run;
  }
  TestDevice own;
  Play(device != nullptr ? *device : own, files,
       {.Seed = 0,
        .Daily = std::nullopt,
        .Fast = fast,
        .Record = nullptr,
        .Program = "",
        .Replay = &reader,
        .ReplaySaves = saves,
        .Tell = Keep(run),
        .Guide = "the guide"},
       run);
  run.Events = own.Events();
  return run;
}

std::string Joined(const std::vector<ClosingWord>& words) {
  std::string text;
  for (const auto& word : words) text += word.Line + "\n";
  return text;
}

// What the store says of a file that is not there, as the recording keeps it.
std::string MissingFileReason() {
  MemoryFileStore files;
  std::string reason;
  EXPECT_EQ(files.OpenFile("GONE.OXL", reason), nullptr);
  return reason;
}

class Replaying : public ::testing::Test {
 protected:
  // Records the keys with the player's files holding TEST.OXL; the replays run on an empty
  // store.
  void SetUp() override {
    player_.Put("TEST.OXL", SaveFileText(kStrong));
    StringOutput output;
    recorded_ = PlayKeys(kKeys, &output, player_);
    text_ = output.Text();
  }

  Outcome Replayed(const std::string& text, FileStore* saves = nullptr) {
    return ReplayText(text, elsewhere_, saves);
  }

  // The recording with its first line that starts with `start` put in `by`'s place.
  std::string Edited(const std::string& start, const std::string& by) const {
    std::string text = text_;
    const std::size_t at = text.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    const std::size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, by);
    return text;
  }

  // The recording with one field of its first line that starts with `start` (the word after
  // `name`) made `value`, every other field kept.
  std::string WithField(const std::string& start, const std::string& name,
                        const std::string& value) const {
    const std::size_t at = text_.find("\n" + start);
    EXPECT_NE(at, std::string::npos) << start;
    std::string line = text_.substr(at + 1, text_.find('\n', at + 1) - at - 1);
    const std::size_t field = line.find(name + " ");
    EXPECT_NE(field, std::string::npos) << name << " in " << line;
    const std::size_t from = field + name.size() + 1;
    line.replace(from, line.find(' ', from) - from, value);
    return Edited(start, line);
  }

  MemoryFileStore player_;
  MemoryFileStore elsewhere_;
  Outcome recorded_;
  std::string text_;
};

TEST_F(Replaying, TheRecordingHoldsTheKeysTheLoadsTheSavesAndACheckpointAtEveryTurn) {
  EXPECT_EQ(recorded_.Status, 0);
  EXPECT_TRUE(recorded_.Words.empty()) << Joined(recorded_.Words);
  const std::string lines[] = {
      "crisis-recording 1\nprogram crisis test\nseed 7\n",
      "\nkeys xyGONE<Enter>\nload GONE.OXL\nrefused " + MissingFileReason() + "\n",
      "\nkeys yTEST<Enter>\nload TEST.OXL\ndata Anna<CR><LF>\ndata Nova<CR><LF>\n",
      // The reader stops after the ten lines: no end of the file is read.
      "\ndata AbC12<CR><LF>\ndata <Space*140>\nkeys AbC12<Enter>\n",
      "\nturn 1 level 0 score 60 state ", "\nkeys sSLOT<Enter>\nsave SLOT.OXL\n",
      "\nturn 3 level 0 score ", "\nend quit status 0 turns 3 level 0 score ", "\nscreen Captian, ",
      "\ncursor "};
  for (const std::string& line : lines) {
    EXPECT_NE(text_.find(line), std::string::npos) << line << "\nin\n" << text_;
  }
  EXPECT_EQ(player_.Bytes("SLOT.OXL").substr(0, 6), "Anna\r\n");
}

TEST_F(Replaying, AReplayPlaysTheSameGameWithNoFileOfThePlayersAndWritesNone) {
  const Outcome replayed = Replayed(text_);
  EXPECT_EQ(replayed.Status, 0);
  ASSERT_EQ(replayed.Words.size(), 1U) << Joined(replayed.Words);
  EXPECT_EQ(replayed.Words[0].What, ClosingWord::Kind::Summary);
  const std::string start = "The replay matches the recording: 3 turns, level 0, score ";
  EXPECT_EQ(replayed.Words[0].Line.substr(0, start.size()), start);
  EXPECT_EQ(replayed.Words[0].Line.substr(replayed.Words[0].Line.size() - 6), ", quit");
  EXPECT_TRUE(elsewhere_.Names().empty());
}

// A recording proves the game, not the build: another version's, or the page's, replays here.
TEST_F(Replaying, ARecordingOfTheSameGameByAnotherVersionReplays) {
  const std::string edited = Edited("program ", "program crisis 9.9.9 (web page)");
  ASSERT_NE(edited, text_);
  const Outcome replayed = Replayed(edited);
  EXPECT_EQ(replayed.Status, 0) << Joined(replayed.Words);
}

TEST_F(Replaying, TheRecordedGamesSavesGoToTheFolderNamedAndNowhereElse) {
  MemoryFileStore saves;
  const Outcome replayed = Replayed(text_, &saves);
  EXPECT_EQ(replayed.Status, 0) << Joined(replayed.Words);
  EXPECT_EQ(saves.Names(), std::vector<std::string>{"SLOT.OXL"});
  EXPECT_EQ(saves.Bytes("SLOT.OXL"), player_.Bytes("SLOT.OXL"));
  EXPECT_TRUE(elsewhere_.Names().empty());
}

// A save the folder refuses (the disk's folder store refuses a link, see its own tests) is
// told, and the replay goes on as the recording says: the game hears what became of the save
// when it was recorded.
TEST_F(Replaying, ASaveTheFolderRefusesIsToldAndTheReplayFollowsTheRecording) {
  MemoryFileStore saves;
  saves.RefusedWrites["SLOT.OXL"] = "It has other hard links, which a replay never writes through";
  const Outcome replayed = Replayed(text_, &saves);
  EXPECT_EQ(replayed.Status, 0);
  ASSERT_EQ(replayed.Words.size(), 2U) << Joined(replayed.Words);
  EXPECT_EQ(replayed.Words[0].Line,
            "the replayed game's save SLOT.OXL was not written: It has other hard links, which a "
            "replay never writes through");
  EXPECT_EQ(replayed.Words[1].What, ClosingWord::Kind::Summary);
  EXPECT_TRUE(saves.Names().empty());
}

TEST(Replay, AReplayPlaysTheRecordedDelaysAndTonesOrNoneWhenFast) {
  MemoryFileStore files;
  StringOutput output;
  // A new campaign from seed 7 to its briefing's typing, then a wrong code.
  const Outcome recorded = PlayKeys("xnAnna\rNova\rkWRONG\rk", &output, files);
  ASSERT_EQ(recorded.Status, 0);
  EXPECT_GT(recorded.Events.size(), 100U);
  const Outcome replayed = ReplayText(output.Text(), files);
  EXPECT_EQ(replayed.Status, 0) << Joined(replayed.Words);
  EXPECT_EQ(replayed.Events, recorded.Events);
  const Outcome fast = ReplayText(output.Text(), files, nullptr, nullptr, true);
  EXPECT_EQ(fast.Status, 0) << Joined(fast.Words);
  EXPECT_TRUE(fast.Events.empty());
  EXPECT_NE(Joined(fast.Words).find(", wrong code"), std::string::npos) << Joined(fast.Words);
}

// The replay of `text` leaves it: status 1, and one word that starts with `said`.
void ExpectAstray(const std::string& text, const std::string& said) {
  MemoryFileStore elsewhere;
  const Outcome replayed = ReplayText(text, elsewhere);
  EXPECT_EQ(replayed.Status, 1);
  ASSERT_EQ(replayed.Words.size(), 1U) << Joined(replayed.Words);
  EXPECT_EQ(replayed.Words[0].What, ClosingWord::Kind::Problem);
  EXPECT_EQ(replayed.Words[0].Line.substr(0, said.size()), said) << replayed.Words[0].Line;
}

struct AstrayCase {
  const char* What;
  std::string Start;  // the first line that starts so is replaced
  std::string By;
  std::string Said;
};

TEST_F(Replaying, WhereTheGameLeavesTheRecordingTheReplayStopsWithStatusOneAndSaysWhere) {
  const AstrayCase cases[] = {
      {"a checkpoint's state", "turn 2 level 0 score", "turn 2 level 0 score 61 state 00000000",
       "the replay leaves the recording at turn 2: the game's state is not the one line "},
      {"a key", "keys q", "keys a",
       "the replay leaves the recording at turn 3: the game waits for a key where line "},
      {"the end's status", "end quit status 0",
       "end quit status 3 turns 3 level 0 score 0 state 00000000",
       "the replay leaves the recording at turn 3: the game ends (quit, status 0, 3 turns, "},
      {"the last screen", "screen Captian", "screen Captain",
       "the replay leaves the recording at turn 3: the screen at the last key is not the recorded "
       "one: its row "},
      {"the last screen's cursor", "cursor ", "cursor 0 0",
       "the replay leaves the recording at turn 3: the screen at the last key is not the recorded "
       "one: its cursor differs"},
      {"a turn left out", "turn 2 ", "# no turn here",
       "the replay leaves the recording at turn 2: the game starts a turn where line "},
      // The score's line is then no number: the game reads no further and asks again.
      {"a load's bytes", "data Nova", "data Nova<CR><LF>Extra",
       "the replay leaves the recording before its first turn: the game waits for a key where "
       "line "},
      {"a broken line", "keys sSLOT", "keys s<Slot>",
       "the replay leaves the recording at turn 2: line "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ExpectAstray(Edited(c.Start, c.By), c.Said);
  }
}

struct ForgedField {
  const char* What;
  std::string Start;  // the first line that starts so has its field changed
  std::string Field;  // the word before the field
  std::string Value;
  std::string Said;
};

// Every field the game produces is compared, each on its own: a forger who changes one and
// keeps the others (the state's hash) is found out at its line.
TEST_F(Replaying, EveryFieldOfEveryRecordIsComparedWithWhatTheReplayProduced) {
  const std::string turn2 =
      "the replay leaves the recording at turn 2: the game's state is not "
      "the one line ";
  const std::string end =
      "the replay leaves the recording at turn 3: the game ends (quit, "
      "status 0, 3 turns, level 0, score ";
  const ForgedField cases[] = {
      {"a turn's level", "turn 2 ", "level", "7", turn2},
      {"a turn's score", "turn 2 ", "score", "31337", turn2},
      {"a turn's state", "turn 2 ", "state", "00000000", turn2},
      {"the end's score", "end quit", "score", "31337", end},
      {"the end's level", "end quit", "level", "7", end},
      {"the end's turns", "end quit", "turns", "4", end},
      {"the end's state", "end quit", "state", "00000000", end},
      {"the end's kind", "end", "end", "destroyed", end},
      {"the end's status", "end quit", "status", "1", end},
      {"a load's name", "load TEST", "load", "TEXT.OXL",
       "the replay leaves the recording before its first turn: the game loads TEST.OXL where line "
       "8 loads TEXT.OXL"},
      {"a refused load's name", "load GONE", "load", "GONF.OXL",
       "the replay leaves the recording before its first turn: the game loads GONE.OXL where line "
       "5 loads GONF.OXL"},
      {"a save's name", "save SLOT", "save", "SLOW.OXL",
       "the replay leaves the recording at turn 2: the game saves SLOT.OXL where line "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ExpectAstray(WithField(c.Start, c.Field, c.Value), c.Said);
  }
}

TEST_F(Replaying, ARecordingCutOffMatchesAsFarAsItGoesAndSaysSoWithAStatusOfItsOwn) {
  // What a crash or a process killed leaves: every line up to a key, the last without its line
  // end; every checkpoint up to there is checked.
  const std::size_t cut = text_.find("\nkeys sSLOT");
  const Outcome replayed = Replayed(text_.substr(0, cut + 8));
  EXPECT_EQ(replayed.Status, Replay::CutShortStatus);
  ASSERT_EQ(replayed.Words.size(), 1U);
  EXPECT_EQ(replayed.Words[0].What, ClosingWord::Kind::Summary);
  EXPECT_EQ(replayed.Words[0].Line,
            "The replay matches the recording as far as it goes: the recording stops at turn 2 "
            "without the game's end");
  // A checkpoint that differs before the cut is still found.
  const std::string forged = WithField("turn 2 ", "score", "61");
  EXPECT_EQ(Replayed(forged.substr(0, forged.find("\nkeys sSLOT") + 8)).Status, 1);
}

TEST(Recorder, ARecordingThatCannotBeWrittenSaysSoAtTheEndAndTheGameGoesOn) {
  MemoryFileStore files;
  StringOutput full(100);
  const Outcome recorded = PlayKeys("xnAnna\rNova\rkWRONG\rk", &full, files);
  EXPECT_EQ(recorded.Status, 0);
  ASSERT_EQ(recorded.Words.size(), 2U);
  EXPECT_EQ(recorded.Words[0].What, ClosingWord::Kind::Note) << "the wrong code's";
  EXPECT_EQ(recorded.Words[1].What, ClosingWord::Kind::RecordingFailed);
  EXPECT_EQ(recorded.Words[1].Line, "the recording could not be written: No space left on device");
  EXPECT_LE(full.Text().size(), 100U);
}

// The test console as a person watching: it presses a key after some waits for one, and counts
// the keys a replay asks of it.
class Watched final : public ForwardingDevice {
 public:
  Watched(ConsoleDevice& device, int pressAfter) : ForwardingDevice(device), left_(pressAfter) {}
  bool HasPlayer() const override { return true; }
  bool KeyPressed() override { return left_-- == 0; }
  KeyEvent WaitForKey() override {
    ++asked_;
    return {false, ' '};
  }
  int Asked() const { return asked_; }

 private:
  int left_;
  int asked_ = 0;
};

TEST_F(Replaying, APlayersKeyStopsTheReplayAndAWatchedOneHoldsItsLastScreen) {
  TestDevice device;
  Watched stopped(device, 20);  // the first key of the first turn, then a key pressed
  Outcome run;
  run = ReplayText(text_, elsewhere_, nullptr, &stopped);
  EXPECT_EQ(run.Status, 0);
  ASSERT_EQ(run.Words.size(), 1U);
  EXPECT_EQ(run.Words[0].Line, "the replay stopped at turn 1: a key was pressed");
  EXPECT_EQ(stopped.Asked(), 0);

  TestDevice other;
  Watched watched(other, 1000000);
  run = ReplayText(text_, elsewhere_, nullptr, &watched);
  EXPECT_EQ(run.Status, 0) << Joined(run.Words);
  EXPECT_EQ(watched.Asked(), 1);  // the key that ends the hold on the last screen
}

}  // namespace
