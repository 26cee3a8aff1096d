/*
 * Plays the save and load screens with typed keys and real files in a temporary folder, then
 * compares screen rows, folder entries, file bytes and game state. Keys are queued before
 * SaveGame, LoadGame or RunGame is called, and the count left over shows which questions were
 * asked. A load is tested in a fresh TestGame where the campaign must come from the file and not
 * from the saver's memory. Cases that need a file-size limit or missing rights run in a child
 * process, which reports by stderr and exit status through ReportFromChild.
 */
#include "savegame/save_game.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "campaign/run_game.hpp"
#include "savegame/save_format.hpp"
#include "savegame/save_test_support.hpp"
#include "support/test_game.hpp"

namespace {

const std::string kSavePrompt = "What file do you want to save the game to?[No extension]";
const std::string kLoadPrompt = "What is the file name of the saved game?[No extension]";
const std::string kCodePrompt = "Enter your verification code!";

const SavedCampaign kAnna{"Anna", "Nova", 120, -15, 1, 95, 95, 21, 9, "Q7#kz"};
// Differs from kAnna in every field, so a value left over from one campaign shows up in a check
// for the other.
const SavedCampaign kBoris{"", "", -32768, -1, -3, 32767, -200, -5, -9, "}!}!}"};

// Spelled out instead of built with SaveFileText, so that an error in the writer cannot hide in
// the expected bytes.
const std::string kAnnaFile =
    "Anna\r\nNova\r\n120\r\n-15\r\n1\r\n95\r\n95\r\n21\r\n9\r\nQ7#kz\r\n" + std::string(140, ' ');

// Save is static, so the load tests and the functions that run in a child can call it without an
// object of this fixture.
struct SaveGameTest : InTemporaryFolder {
  // Saves `campaign` under the typed name; gives the game for its screen.
  static void Save(TestGame& game, const SavedCampaign& campaign, std::string_view typedName) {
    // The state must be filled before SaveGame runs, since that is what gets written.
    RestoreCampaign(game.State(), campaign);
    game.Keys(std::string(typedName) + "\r");
    SaveGame(game.Game);
    // The name and its Return are all that a save may read, whether it works or fails.
    EXPECT_EQ(game.Device.KeysLeft(), 0U);
  }
};

TEST_F(SaveGameTest, WritesALevel1CampaignAsA187ByteFile) {
  TestGame game;
  // Set to a known key, so that the check further down shows that typing the file name leaves
  // LastKey alone.
  game.State().LastKey = 'S';
  Save(game, kAnna, "Anna");
  EXPECT_EQ(FileBytes("Anna.OXL"), kAnnaFile);
  EXPECT_EQ(FileBytes("Anna.OXL").size(), 187U);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Anna.OXL"});

  EXPECT_EQ(RowTrimmed(game.View(), 0), kSavePrompt);
  EXPECT_EQ(game.View().At(0, 0).Colour, 15);
  EXPECT_EQ(RowTrimmed(game.View(), 1), "Anna");
  EXPECT_EQ(RowTrimmed(game.View(), 2), "") << "a save that worked says nothing";
  EXPECT_EQ(game.View().CursorRow(), 2);
  EXPECT_EQ(game.State().LastKey, 'S');
  EXPECT_EQ(CampaignOf(game.State()), kAnna);
}

TEST_F(SaveGameTest, TheNameIsCutToEightBytesAndAnEmptyNameGivesDotOXL) {
  // The extension is added after the cut, so eleven typed letters give eight and then .OXL. Two
  // dots become the ordinary file name "...OXL" and do not lead to the parent folder.
  const struct {
    std::string Typed;
    std::string File;
  } cases[] = {{"abcdefghijk", "abcdefgh.OXL"}, {"", ".OXL"}, {"..", "...OXL"}, {"a b", "a b.OXL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game;
    Save(game, kAnna, c.Typed);
    EXPECT_EQ(FileBytes(c.File), kAnnaFile);
  }
  // The files of all four rounds are still there, so this also shows that no file with an uncut
  // name and no temporary file was made.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"...OXL", ".OXL", "a b.OXL", "abcdefgh.OXL"}));
}

TEST_F(SaveGameTest, TwoSavesToOneNameLeaveOnlyTheSecond) {
  TestGame first;
  Save(first, kAnna, "camp");
  TestGame second;
  Save(second, kBoris, "camp");
  EXPECT_EQ(FileBytes("camp.OXL"), SaveFileText(kBoris));
  EXPECT_EQ(Entries(), std::vector<std::string>{"camp.OXL"}) << "no temporary file is left";
}

TEST_F(SaveGameTest, ASaveThatFailsSaysWhyOnALineOfItsOwnAndLeavesNoFile) {
  // The file inside lets the loop show that a failed save leaves the folder and its content as
  // they were.
  std::filesystem::create_directory("dir.OXL");
  WriteBytes("dir.OXL/keep", "x");
  const struct {
    std::string Typed;
    std::string Reason;
  } cases[] = {
      {"nope/a", "No such file or directory"},  // a folder that does not exist
      {"dir", "Is a directory"},                // the name is taken by a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game;
    Save(game, kAnna, c.Typed);
    const std::string message = "The game could not be saved: " + c.Reason;
    // Rows 0 and 1 hold the prompt and the typed name, so the message starts on row 2 and the next
    // output on row 3.
    EXPECT_EQ(RowTrimmed(game.View(), 2), message);
    EXPECT_EQ(RowColours(game.View(), 2, 0, static_cast<int>(message.size())),
              std::vector<int>(message.size(), 12));
    EXPECT_EQ(game.View().CursorRow(), 3);
    EXPECT_EQ(game.View().CursorColumn(), 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"dir.OXL"});
    EXPECT_EQ(Entries("dir.OXL"), std::vector<std::string>{"keep"});
  }
}

// The child's verdict: the message row and its colour on stderr, exit status 0 when `held`.
[[noreturn]] void ReportFromChild(const TestGame& game, int row, bool held) {
  // Text and colour go out as one line, which the pattern given to EXPECT_EXIT can match together.
  std::fprintf(stderr, "%s colour %d\n", RowTrimmed(game.View(), row).c_str(),
               game.View().At(row, 0).Colour);
  // Needed because _exit does not write out stdio buffers.
  std::fflush(stderr);
  _exit(held ? 0 : 1);
}

using SaveGameDeathTest = SaveGameTest;

// In a child: a save under a file-size limit smaller than the file.
[[noreturn]] void SaveUnderAFileSizeLimit() {
  // By default this signal ends the process. When it is ignored the write fails with an error
  // instead, and that error becomes the message on the screen.
  std::signal(SIGXFSZ, SIG_IGN);  // as the terminal sets it
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit small = limit;
  // Lowers only the soft limit, which a process may raise again up to the hard one. The tail of
  // 140 spaces alone is longer than 100 bytes, so the write cannot complete.
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  TestGame game;
  SaveGameTest::Save(game, kBoris, "old");
  // Put back before the report, so that the child's own output is not held to 100 bytes.
  setrlimit(RLIMIT_FSIZE, &limit);
  ReportFromChild(
      game, 2,
      FileBytes("old.OXL") == kAnnaFile && Entries() == std::vector<std::string>{"old.OXL"});
}

// In a child: a save into a folder that the player may not write, over a file they may not
// write either.
[[noreturn]] void SaveIntoAReadOnlyFolder() {
  // Permission bits do not hold root back, so this has to come before the save. It belongs in the
  // child, where the change ends with the process.
  DropRootInChild();
  TestGame game;
  SaveGameTest::Save(game, kBoris, "ro/old");
  ReportFromChild(
      game, 2,
      FileBytes("ro/old.OXL") == kAnnaFile && Entries("ro") == std::vector<std::string>{"old.OXL"});
}

TEST_F(SaveGameDeathTest, AFileSizeLimitKeepsTheOldSave) {
  // The parent writes the old save before the child starts; both see the same folder.
  WriteBytes("old.OXL", kAnnaFile);
  // Two things must hold: exit status 0 says that the old file is intact and alone, and the
  // pattern checks the message and its colour.
  EXPECT_EXIT(SaveUnderAFileSizeLimit(), ::testing::ExitedWithCode(0),
              "The game could not be saved: File too large colour 12");
}

TEST_F(SaveGameDeathTest, AReadOnlyFolderKeepsTheOldSave) {
  // Lets any user enter the temporary folder, so that the refusal comes from "ro" itself.
  std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
  std::filesystem::create_directory("ro");
  WriteBytes("ro/old.OXL", kAnnaFile);
  // Comes after the old save is written, since a folder with 0555 takes no new files. It can still
  // be listed and entered, which the child needs for its verdict.
  std::filesystem::permissions("ro", std::filesystem::perms(0555));
  EXPECT_EXIT(SaveIntoAReadOnlyFolder(), ::testing::ExitedWithCode(0),
              "The game could not be saved: Permission denied colour 12");
}

struct LoadGameTest : InTemporaryFolder {
  // Loads the typed name and, if asked, types the code.
  static void Load(TestGame& game, std::string_view typedName, std::string_view typedCode) {
    // Queues the keys for both questions in advance. An empty code is still a Return of its own,
    // and when the load fails the code and its Return stay in the queue.
    game.Keys(std::string(typedName) + "\r" + std::string(typedCode) + "\r");
    LoadGame(game.Game);
  }
};

TEST_F(LoadGameTest, ASavedCampaignComesBackWithItsCode) {
  for (const SavedCampaign& campaign : {kAnna, kBoris}) {
    SCOPED_TRACE(campaign.Code);
    TestGame saver;
    SaveGameTest::Save(saver, campaign, "c");
    // A second game, so that what is compared below can only have come from the file.
    TestGame game;
    Load(game, "c", campaign.Code);
    EXPECT_EQ(CampaignOf(game.State()), campaign);
    EXPECT_EQ(game.State().TypedCode, campaign.Code);
    EXPECT_FALSE(game.State().CodeRejected);
    EXPECT_FALSE(game.State().LoadFailed);
    EXPECT_EQ(game.Device.KeysLeft(), 0U);
    EXPECT_EQ(RowTrimmed(game.View(), 0), kLoadPrompt);
    EXPECT_EQ(RowTrimmed(game.View(), 1), "c");
    EXPECT_EQ(RowTrimmed(game.View(), 2), kCodePrompt);
    EXPECT_EQ(RowTrimmed(game.View(), 3), campaign.Code);
    EXPECT_EQ(game.View().At(0, 0).Colour, 15);
    EXPECT_EQ(game.View().At(2, 0).Colour, 15);
  }
}

// Any state whose texts hold no CR, LF or 26, saved under any name, loads back field for field.
TEST_F(LoadGameTest, AnyCampaignSavedUnderAnyNameLoadsBack) {
  std::mt19937 generator(1987);
  const auto draw = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator);
  };
  const auto bytes = [&](int low, int high, int longest, std::string_view refused) {
    std::string text;
    // The length is drawn once and the loop runs until the text has it, so refused bytes are
    // replaced and do not shorten the text.
    for (int length = draw(0, longest); static_cast<int>(text.size()) < length;) {
      const char c = static_cast<char>(draw(low, high));
      if (refused.find(c) == std::string_view::npos) text.push_back(c);
    }
    return text;
  };
  const std::string_view lineBytes("\r\n\x1A", 3);
  for (int i = 0; i < 200; ++i) {
    SavedCampaign campaign;
    campaign.FirstName = bytes(0, 255, 255, lineBytes);
    campaign.ShipName = bytes(0, 255, 255, lineBytes);
    for (std::int16_t* field :
         {&campaign.Score, &campaign.Experience, &campaign.Level, &campaign.MaxShields,
          &campaign.Shields, &campaign.WeaponLevel, &campaign.Torpedoes}) {
      *field = static_cast<std::int16_t>(draw(-32768, 32767));
    }
    campaign.Code = bytes(32, 255, 126, "");  // what the line editor can type back
    // At most eight bytes, so the name is not cut, and no slash, which would point into a folder.
    // Names may repeat between rounds without harm, because each load directly follows its own
    // save.
    const std::string name = bytes(32, 255, 8, "/");
    SCOPED_TRACE("campaign " + std::to_string(i));

    TestGame saver;
    SaveGameTest::Save(saver, campaign, name);
    TestGame game;
    Load(game, name, campaign.Code);
    // Stops at the first bad campaign; the fixed seed and the traced number make it easy to find
    // again.
    ASSERT_FALSE(game.State().LoadFailed) << ScreenDump(game.View());
    ASSERT_EQ(CampaignOf(game.State()), campaign);
    ASSERT_FALSE(game.State().CodeRejected);
    // Neither of these is a field of SavedCampaign, so the load has nothing from the file to put
    // into them.
    ASSERT_EQ(game.State().EnemyShields, 0);
    ASSERT_EQ(game.State().RaceName, "");
  }
}

TEST_F(LoadGameTest, TheCodeMustMatchByteForByte) {
  WriteBytes("anna.OXL", kAnnaFile);  // code Q7#kz
  // Covers changed case, a code that is one byte short or long, no code at all and a leading
  // space, which is not trimmed.
  const struct {
    std::string Typed;
    bool Rejected;
  } cases[] = {{"Q7#kz", false}, {"q7#KZ", true}, {"Q7#k", true},
               {"Q7#kzz", true}, {"", true},      {" Q7#kz", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game;
    Load(game, "anna", c.Typed);
    EXPECT_EQ(game.State().CodeRejected, c.Rejected);
    EXPECT_EQ(game.State().TypedCode, c.Typed);
    // A wrong code is a different outcome from a file that could not be used: the campaign was
    // read, and only CodeRejected is set.
    EXPECT_FALSE(game.State().LoadFailed);
  }
}

TEST_F(LoadGameTest, AFileOfFiveLinesHasAnEmptyCode) {
  // The file ends before its code line, so the code is empty and a plain Return matches it, while
  // any typed text is wrong.
  WriteBytes("five.OXL", "Anna\r\nNova\r\n120\r\n-15\r\n1\r\n");
  TestGame game;
  Load(game, "five", "");
  EXPECT_EQ(CampaignOf(game.State()), (SavedCampaign{"Anna", "Nova", 120, -15, 1, 0, 0, 0, 0, ""}));
  EXPECT_FALSE(game.State().CodeRejected);
  TestGame typed;
  Load(typed, "five", "x");
  EXPECT_TRUE(typed.State().CodeRejected);
}

TEST_F(LoadGameTest, ReadsOddFilesAsTheFormatSays) {
  std::string unixFile = kAnnaFile;
  std::erase(unixFile, '\r');
  // In the last case the third line is blank and passed over, so the score comes from "$1F and
  // more", which is 31, and the experience from -$10, which is -16. The fields after that find the
  // end of the data and become 0. The file without CRs is one long first name.
  const struct {
    std::string Bytes;
    SavedCampaign Campaign;
  } cases[] = {
      {std::string(100000, 'N') + "\r\nNova\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nC\r\n",
       {std::string(255, 'N'), "Nova", 1, 2, 3, 4, 5, 6, 7, "C"}},
      {unixFile, {unixFile, "", 0, 0, 0, 0, 0, 0, 0, ""}},
      {"Anna\r\nNo\x1Ava\r\n1\r\n", {"Anna", "No", 0, 0, 0, 0, 0, 0, 0, ""}},
      {"Anna\r\nNova\r\n\r\n  $1F and more\r\n\t-$10\r\n",
       {"Anna", "Nova", 31, -16, 0, 0, 0, 0, 0, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes.substr(0, 20));
    WriteBytes("odd.OXL", c.Bytes);
    TestGame game;
    // Types the code expected from the file, which is empty in three of the four cases, so
    // CodeRejected also shows where the reader found the code.
    Load(game, "odd", c.Campaign.Code);
    EXPECT_FALSE(game.State().LoadFailed) << ScreenDump(game.View());
    EXPECT_EQ(CampaignOf(game.State()), c.Campaign);
    EXPECT_FALSE(game.State().CodeRejected);
  }
}

TEST_F(LoadGameTest, AFileThatCannotBeUsedSaysWhyKeepsNothingAndAsksNoCode) {
  std::filesystem::create_directory("dir.OXL");
  // Opening a FIFO for reading normally waits for a writer, and here there is none.
  ASSERT_EQ(mkfifo("pipe.OXL", 0600), 0);
  // The link gives a device a name with the right extension, so the load has to judge what the
  // name leads to.
  std::filesystem::create_symlink("/dev/null", "null.OXL");
  WriteBytes("bad.OXL", "Anna\r\nNova\r\n1\r\n2\r\n3\r\n4\r\nlots\r\n6\r\n7\r\nC\r\n");
  const struct {
    std::string Typed;
    std::string Message;
  } cases[] = {
      {"missing", "Could not open missing.OXL: No such file or directory"},
      {"nope/a", "Could not open nope/a.OXL: No such file or directory"},
      {"dir", "Could not open dir.OXL: Is a directory"},
      {"pipe", "Could not open pipe.OXL: Not a regular file"},  // a FIFO with no writer
      {"null", "Could not open null.OXL: Not a regular file"},  // a device
      {"bad", "bad.OXL is not a saved game: line 7 is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game;
    // Starts from false, so the check below shows that a failed load does not mark a code as
    // rejected.
    game.State().CodeRejected = false;
    alarm(10);  // a load that blocked would end the test here
    Load(game, c.Typed, "C");
    // Cancels the alarm; left running, it would end the process during a later test.
    alarm(0);
    EXPECT_EQ(RowTrimmed(game.View(), 2), c.Message);
    EXPECT_EQ(RowColours(game.View(), 2, 0, static_cast<int>(c.Message.size())),
              std::vector<int>(c.Message.size(), 12));
    EXPECT_EQ(game.View().CursorRow(), 3);
    EXPECT_EQ(game.View().CursorColumn(), 0);
    EXPECT_TRUE(game.State().LoadFailed);
    EXPECT_FALSE(game.State().CodeRejected);
    EXPECT_EQ(CampaignOf(game.State()), SavedCampaign{}) << "nothing of the file is kept";
    // The two keys are the C and its Return.
    EXPECT_EQ(game.Device.KeysLeft(), 2U) << "no code is asked";
  }
  // The FIFO must survive the load, neither replaced nor removed.
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.OXL"));
}

// Ten lines that do not end within 64 MiB: a sparse file of a hundred gigabytes, and a file of
// /proc that takes reads of multiples of 8 bytes only and goes on for terabytes.
TEST_F(LoadGameTest, AFileWhoseLinesRunOnPast64MiBIsNoSavedGame) {
  { std::ofstream sparse("huge.OXL"); }
  // Extends the file without writing data, so it takes almost no disk space and reads as zeros.
  std::filesystem::resize_file("huge.OXL", std::uintmax_t{100} << 30);
  // Files of /proc commonly report a size of 0, so the refusal has to come from counting the bytes
  // read and not from the size.
  std::filesystem::create_symlink("/proc/self/pagemap", "pages.OXL");
  for (const std::string name : {"huge", "pages"}) {
    SCOPED_TRACE(name);
    TestGame game;
    Load(game, name, "C");
    const std::string message = name + ".OXL is not a saved game: it is larger than 64 MiB.";
    EXPECT_EQ(RowTrimmed(game.View(), 2), message);
    EXPECT_EQ(RowColours(game.View(), 2, 0, static_cast<int>(message.size())),
              std::vector<int>(message.size(), 12));
    EXPECT_EQ(game.View().CursorRow(), 3);
    EXPECT_TRUE(game.State().LoadFailed);
    EXPECT_EQ(CampaignOf(game.State()), SavedCampaign{});
    EXPECT_EQ(game.Device.KeysLeft(), 2U) << "no code is asked";
  }
}

// The game holds names as code page 437 bytes; on disk they are in the device's encoding (the
// test console's is UTF-8, as a UTF-8 terminal's), cut to eight characters first.
TEST_F(LoadGameTest, ANameBeyondAsciiIsSavedAndFoundInTheLocalesEncoding) {
  // The cut to eight counts characters before they are converted. The second name is typed with
  // nine, keeps eight and takes 16 bytes in UTF-8; a cut to eight bytes after the conversion would
  // leave only four letters.
  const struct {
    std::string Typed;  // code page 437 bytes, as the line editor gives them
    std::string File;   // UTF-8 on disk
  } cases[] = {
      {"caf\x82", "caf\xc3\xa9.OXL"},  // café
      {"\x8e\x99\x9a\x81\xe1\xa4\xa5\x9c\x9b",
       "\xc3\x84\xc3\x96\xc3\x9c\xc3\xbc\xc3\x9f\xc3\xb1\xc3\x91\xc2\xa3.OXL"},  // ÄÖÜüßñÑ£ of
                                                                                 // ÄÖÜüßñÑ£¢
      {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.OXL"},  // ╔═╗
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TestGame saver;
    SaveGameTest::Save(saver, kAnna, c.Typed);
    EXPECT_EQ(RowTrimmed(saver.View(), 2), "") << "saved";
    EXPECT_EQ(FileBytes(c.File), kAnnaFile);
    TestGame loader;
    Load(loader, c.Typed, kAnna.Code);
    EXPECT_FALSE(loader.State().LoadFailed) << ScreenDump(loader.View());
    EXPECT_EQ(CampaignOf(loader.State()), kAnna);
  }
  std::vector<std::string> files;
  for (const auto& c : cases) files.push_back(c.File);
  // Sorted to match the order in which Entries gives the names. An equal list also shows that no
  // file was made under the unconverted bytes.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(Entries(), files);
}

TEST_F(LoadGameTest, AGoodLoadAfterAFailedOneClearsTheFailure) {
  TestGame game;
  // The file does not exist yet, so no code is asked and none is queued.
  game.Keys("anna\r");
  LoadGame(game.Game);
  ASSERT_TRUE(game.State().LoadFailed);
  WriteBytes("anna.OXL", kAnnaFile);
  // Uses the same game on purpose: LoadFailed is still set from the first attempt and the good
  // load has to clear it.
  game.Keys("anna\rQ7#kz\r");
  LoadGame(game.Game);
  EXPECT_FALSE(game.State().LoadFailed);
  EXPECT_FALSE(game.State().CodeRejected);
  EXPECT_EQ(CampaignOf(game.State()), kAnna);
}

using LoadGameDeathTest = LoadGameTest;

// In a child: a load of a file that the player may not read.
[[noreturn]] void LoadAnUnreadableFile() {
  // Root could read the file in spite of its permissions, so this precedes the load.
  DropRootInChild();
  TestGame game;
  LoadGameTest::Load(game, "secret", "Q7#kz");
  ReportFromChild(game, 2, game.State().LoadFailed && CampaignOf(game.State()) == SavedCampaign{});
}

TEST_F(LoadGameDeathTest, AFileThePlayerMayNotReadSaysSo) {
  // Keeps the folder open to other users, so that only the file's own permissions can refuse the
  // load.
  std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
  WriteBytes("secret.OXL", kAnnaFile);
  // Taken away after the content is written, since a user other than root could not open the file
  // for writing afterwards.
  std::filesystem::permissions("secret.OXL", std::filesystem::perms::none);
  EXPECT_EXIT(LoadAnUnreadableFile(), ::testing::ExitedWithCode(0),
              "Could not open secret.OXL: Permission denied colour 12");
}

TEST_F(LoadGameTest, TheStartUpAsksAgainUnderTheMessage) {
  TestGame game;
  game.Keys(" y");
  game.Keys("nofile\r");
  // The exception is the normal end of this run: with no keys left, the game cannot get past the
  // repeated question.
  EXPECT_THROW(RunGame(game.Game, 0), KeysExhausted);  // waiting at the question again
  const std::string message = "Could not open nofile.OXL: No such file or directory";
  // The start-up question takes row 0, so the prompt, the name and the message each stand one row
  // lower than when LoadGame is called directly. The question then comes back on row 4, below the
  // message, and the earlier rows are not cleared.
  EXPECT_EQ(RowTrimmed(game.View(), 0), "Do you wish to load a saved game?");
  EXPECT_EQ(RowTrimmed(game.View(), 1), kLoadPrompt);
  EXPECT_EQ(RowTrimmed(game.View(), 2), "nofile");
  EXPECT_EQ(RowTrimmed(game.View(), 3), message);
  EXPECT_EQ(game.View().At(3, 0).Colour, 12);
  EXPECT_EQ(RowTrimmed(game.View(), 4), "Do you wish to load a saved game?");
  EXPECT_EQ(game.View().At(4, 0).Colour, 2);
}

}  // namespace
