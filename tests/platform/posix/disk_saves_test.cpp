// The game's saves and loads on the POSIX disk store, in a folder of the test's own: the files
// written and read back, and the messages of what only a disk has (folders, FIFOs, devices,
// rights, file-size limits, sparse and endless files); and the reader's hook over real files.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/disk_file_store.hpp"
#include "platform/posix/disk_files.hpp"
#include "savegame/save_file.hpp"
#include "savegame/save_test_support.hpp"
#include "support/test_game.hpp"

namespace {

struct DiskSavesTest : InTemporaryFolder {
  DiskFileStore Disk;
};

// The message on the row under the typed name, in light red, and the cursor on the next line.
void ExpectMessage(const TestGame& game, const std::string& message) {
  EXPECT_EQ(RowTrimmed(game.View(), 2), message);
  EXPECT_EQ(RowColours(game.View(), 2, 0, static_cast<int>(message.size())),
            std::vector<int>(message.size(), 12));
  EXPECT_EQ(game.View().CursorRow(), 3);
  EXPECT_EQ(game.View().CursorColumn(), 0);
}

// Names on disk are in the device's encoding (the test console's is UTF-8, as a UTF-8
// terminal's): a name typed as "café" is café.OXL, and the same name typed again finds it.
TEST_F(DiskSavesTest, ACampaignSavedComesBackWithItsCode) {
  const struct {
    std::string Typed;  // code page 437 bytes, as the line editor gives them
    std::string File;   // UTF-8 on disk
  } cases[] = {
      {"Anna", "Anna.OXL"},
      {"caf\x82", "caf\xc3\xa9.OXL"},  // café
      {"\x8e\x99\x9a\x81\xe1\xa4\xa5\x9c\x9b",
       "\xc3\x84\xc3\x96\xc3\x9c\xc3\xbc\xc3\x9f\xc3\xb1\xc3\x91\xc2\xa3.OXL"},  // ÄÖÜüßñÑ£ of
                                                                                 // ÄÖÜüßñÑ£¢
      {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.OXL"},  // ╔═╗
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TestGame saver(Disk);
    SaveAs(saver, kAnna, c.Typed);
    EXPECT_EQ(RowTrimmed(saver.View(), 2), "") << "a save that worked says nothing";
    EXPECT_EQ(FileBytes(c.File), kAnnaFile);
    EXPECT_EQ(std::filesystem::file_size(c.File), 187U);
    TestGame loader(Disk);
    LoadAs(loader, c.Typed, kAnna.Code);
    EXPECT_FALSE(loader.State().LoadFailed) << ScreenDump(loader.View());
    EXPECT_FALSE(loader.State().CodeRejected);
    EXPECT_EQ(CampaignOf(loader.State()), kAnna);
    EXPECT_EQ(loader.Device.KeysLeft(), 0U);
  }
  std::vector<std::string> files;
  for (const auto& c : cases) files.push_back(c.File);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(Entries(), files);
}

TEST_F(DiskSavesTest, TwoSavesToOneNameLeaveOnlyTheSecond) {
  TestGame first(Disk);
  SaveAs(first, kAnna, "camp");
  TestGame second(Disk);
  SaveAs(second, kBoris, "camp");
  EXPECT_EQ(FileBytes("camp.OXL"), SaveFileText(kBoris));
  EXPECT_EQ(Entries(), std::vector<std::string>{"camp.OXL"}) << "no temporary file is left";
}

TEST_F(DiskSavesTest, ASaveThatFailsSaysWhyOnALineOfItsOwnAndLeavesNoFile) {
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
    TestGame game(Disk);
    SaveAs(game, kAnna, c.Typed);
    ExpectMessage(game, "The game could not be saved: " + c.Reason);
    EXPECT_EQ(Entries(), std::vector<std::string>{"dir.OXL"});
    EXPECT_EQ(Entries("dir.OXL"), std::vector<std::string>{"keep"});
  }
}

// The child's verdict: the message row and its colour on stderr, exit status 0 when `held`.
[[noreturn]] void ReportFromChild(const TestGame& game, int row, bool held) {
  std::fprintf(stderr, "%s colour %d\n", RowTrimmed(game.View(), row).c_str(),
               game.View().At(row, 0).Colour);
  std::fflush(stderr);
  _exit(held ? 0 : 1);
}

using DiskSavesDeathTest = DiskSavesTest;

// In a child: a save under a file-size limit smaller than the file.
[[noreturn]] void SaveUnderAFileSizeLimit() {
  std::signal(SIGXFSZ, SIG_IGN);  // as the terminal sets it
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit small = limit;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  DiskFileStore disk;
  TestGame game(disk);
  SaveAs(game, kBoris, "old");
  setrlimit(RLIMIT_FSIZE, &limit);
  ReportFromChild(
      game, 2,
      FileBytes("old.OXL") == kAnnaFile && Entries() == std::vector<std::string>{"old.OXL"});
}

// In a child: a save into a folder that the player may not write, over a file they may not
// write either.
[[noreturn]] void SaveIntoAReadOnlyFolder() {
  DropRootInChild();
  DiskFileStore disk;
  TestGame game(disk);
  SaveAs(game, kBoris, "ro/old");
  ReportFromChild(
      game, 2,
      FileBytes("ro/old.OXL") == kAnnaFile && Entries("ro") == std::vector<std::string>{"old.OXL"});
}

TEST_F(DiskSavesDeathTest, AFileSizeLimitKeepsTheOldSave) {
  WriteBytes("old.OXL", kAnnaFile);
  EXPECT_EXIT(SaveUnderAFileSizeLimit(), ::testing::ExitedWithCode(0),
              "The game could not be saved: File too large colour 12");
}

TEST_F(DiskSavesDeathTest, AReadOnlyFolderKeepsTheOldSave) {
  std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
  std::filesystem::create_directory("ro");
  WriteBytes("ro/old.OXL", kAnnaFile);
  std::filesystem::permissions("ro", std::filesystem::perms(0555));
  EXPECT_EXIT(SaveIntoAReadOnlyFolder(), ::testing::ExitedWithCode(0),
              "The game could not be saved: Permission denied colour 12");
}

TEST_F(DiskSavesTest, AFileThatCannotBeUsedSaysWhyKeepsNothingAndAsksNoCode) {
  std::filesystem::create_directory("dir.OXL");
  ASSERT_EQ(mkfifo("pipe.OXL", 0600), 0);
  std::filesystem::create_symlink("/dev/null", "null.OXL");
  const struct {
    std::string Typed;
    std::string Message;
  } cases[] = {
      {"missing", "Could not open missing.OXL: No such file or directory"},
      {"nope/a", "Could not open nope/a.OXL: No such file or directory"},
      {"dir", "Could not open dir.OXL: Is a directory"},
      {"pipe", "Could not open pipe.OXL: Not a regular file"},  // a FIFO with no writer
      {"null", "Could not open null.OXL: Not a regular file"},  // a device
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game(Disk);
    game.State().CodeRejected = false;
    alarm(10);  // a load that blocked would end the test here
    LoadAs(game, c.Typed, "C");
    alarm(0);
    ExpectMessage(game, c.Message);
    EXPECT_TRUE(game.State().LoadFailed);
    EXPECT_FALSE(game.State().CodeRejected);
    EXPECT_EQ(CampaignOf(game.State()), SavedCampaign{}) << "nothing of the file is kept";
    EXPECT_EQ(game.Device.KeysLeft(), 2U) << "no code is asked";
  }
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.OXL"));
}

// Ten lines that do not end within 64 MiB: a sparse file of a hundred gigabytes, and a file of
// /proc that takes reads of multiples of 8 bytes only and goes on for terabytes.
TEST_F(DiskSavesTest, AFileWhoseLinesRunOnPast64MiBIsNoSavedGame) {
  { std::ofstream sparse("huge.OXL"); }
  std::filesystem::resize_file("huge.OXL", std::uintmax_t{100} << 30);
  std::filesystem::create_symlink("/proc/self/pagemap", "pages.OXL");
  for (const std::string name : {"huge", "pages"}) {
    SCOPED_TRACE(name);
    TestGame game(Disk);
    LoadAs(game, name, "C");
    ExpectMessage(game, name + ".OXL is not a saved game: it is larger than 64 MiB.");
    EXPECT_TRUE(game.State().LoadFailed);
    EXPECT_EQ(CampaignOf(game.State()), SavedCampaign{});
    EXPECT_EQ(game.Device.KeysLeft(), 2U) << "no code is asked";
  }
}

// In a child: a load of a file that the player may not read.
[[noreturn]] void LoadAnUnreadableFile() {
  DropRootInChild();
  DiskFileStore disk;
  TestGame game(disk);
  LoadAs(game, "secret", "Q7#kz");
  ReportFromChild(game, 2, game.State().LoadFailed && CampaignOf(game.State()) == SavedCampaign{});
}

TEST_F(DiskSavesDeathTest, AFileThePlayerMayNotReadSaysSo) {
  std::filesystem::permissions(Folder(), std::filesystem::perms(0755));
  WriteBytes("secret.OXL", kAnnaFile);
  std::filesystem::permissions("secret.OXL", std::filesystem::perms::none);
  EXPECT_EXIT(LoadAnUnreadableFile(), ::testing::ExitedWithCode(0),
              "Could not open secret.OXL: Permission denied colour 12");
}

// The open files of this process.
std::size_t OpenFiles() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

struct RunEndedHere {};

// The hook runs before every read, so a run that ends there (as the terminal ends it on a
// signal) ends the read of even a huge file at once, and the file is closed.
TEST_F(DiskSavesTest, TheHookBetweenReadsCanEndAHugeRead) {
  { std::ofstream sparse("huge.OXL"); }
  std::filesystem::resize_file("huge.OXL", std::uintmax_t{100} << 30);
  const std::size_t filesBefore = OpenFiles();
  int calls = 0;
  const auto endOnTheThirdRead = [&calls] {
    if (++calls == 3) throw RunEndedHere{};
  };
  EXPECT_THROW(ReadSaveFromStore(Disk, "huge.OXL", endOnTheThirdRead), RunEndedHere);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(OpenFiles(), filesBefore);
}

TEST_F(DiskSavesTest, TheHookRunsBeforeEveryRead) {
  { std::ofstream sparse("huge.OXL"); }
  std::filesystem::resize_file("huge.OXL", std::uintmax_t{1} << 30);
  int calls = 0;
  const LoadedFile loaded = ReadSaveFromStore(Disk, "huge.OXL", [&calls] { ++calls; });
  EXPECT_EQ(loaded.Outcome.What, ReadOutcome::Result::TooLarge);
  EXPECT_GE(calls, 64) << "at least one a megabyte";

  WriteBytes("small.OXL", SaveFileText({"Anna", "Nova", 1, 2, 3, 4, 5, 6, 7, "C"}));
  calls = 0;
  EXPECT_EQ(ReadSaveFromStore(Disk, "small.OXL", [&calls] { ++calls; }).Outcome.What,
            ReadOutcome::Result::Loaded);
  EXPECT_EQ(calls, 1);
}

}  // namespace
