// The save and load dialogues over the game's files in memory: what is written, what comes
// back, and what the player is told when the store refuses or a file is no saved game. What
// only a disk shows (folders, FIFOs, devices, rights, limits) is in the disk store's tests.
#include "savegame/save_game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "campaign/run_game.hpp"
#include "savegame/save_format.hpp"
#include "savegame/save_test_support.hpp"
#include "support/test_game.hpp"

namespace {

const std::string kSavePrompt = "What file do you want to save the game to?[No extension]";
const std::string kLoadPrompt = "What is the file name of the saved game?[No extension]";
const std::string kCodePrompt = "Enter your verification code!";

// The message on the row under the typed name, in light red, and the cursor on the next line.
void ExpectMessage(const TestGame& game, const std::string& message) {
  EXPECT_EQ(RowTrimmed(game.View(), 2), message);
  EXPECT_EQ(RowColours(game.View(), 2, 0, static_cast<int>(message.size())),
            std::vector<int>(message.size(), 12));
  EXPECT_EQ(game.View().CursorRow(), 3);
  EXPECT_EQ(game.View().CursorColumn(), 0);
}

TEST(SaveGame, WritesALevel1CampaignAsA187ByteFile) {
  TestGame game;
  game.State().LastKey = 'S';
  SaveAs(game, kAnna, "Anna");
  EXPECT_EQ(game.Files.Bytes("Anna.OXL"), kAnnaFile);
  EXPECT_EQ(game.Files.Bytes("Anna.OXL").size(), 187U);
  EXPECT_EQ(game.Files.Names(), std::vector<std::string>{"Anna.OXL"});

  EXPECT_EQ(RowTrimmed(game.View(), 0), kSavePrompt);
  EXPECT_EQ(game.View().At(0, 0).Colour, 15);
  EXPECT_EQ(RowTrimmed(game.View(), 1), "Anna");
  EXPECT_EQ(RowTrimmed(game.View(), 2), "") << "a save that worked says nothing";
  EXPECT_EQ(game.View().CursorRow(), 2);
  EXPECT_EQ(game.State().LastKey, 'S');
  EXPECT_EQ(CampaignOf(game.State()), kAnna);
}

TEST(SaveGame, TheNameIsCutToEightBytesAndAnEmptyNameGivesDotOXL) {
  const struct {
    std::string Typed;
    std::string File;
  } cases[] = {{"abcdefghijk", "abcdefgh.OXL"}, {"", ".OXL"}, {"..", "...OXL"}, {"a b", "a b.OXL"}};
  MemoryFileStore files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game(files);
    SaveAs(game, kAnna, c.Typed);
    EXPECT_EQ(files.Bytes(c.File), kAnnaFile);
  }
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"...OXL", ".OXL", "a b.OXL", "abcdefgh.OXL"}));
}

TEST(SaveGame, TwoSavesToOneNameLeaveOnlyTheSecond) {
  MemoryFileStore files;
  TestGame first(files);
  SaveAs(first, kAnna, "camp");
  TestGame second(files);
  SaveAs(second, kBoris, "camp");
  EXPECT_EQ(files.Bytes("camp.OXL"), SaveFileText(kBoris));
  EXPECT_EQ(files.Names(), std::vector<std::string>{"camp.OXL"});
}

TEST(SaveGame, ASaveThatFailsSaysWhyOnALineOfItsOwnAndTheGameGoesOn) {
  for (const std::string reason :
       {"No such file or directory", "Is a directory", "Permission denied", "File too large"}) {
    SCOPED_TRACE(reason);
    TestGame game;
    game.Files.Put("old.OXL", kAnnaFile);
    game.Files.RefusedWrites["old.OXL"] = reason;
    SaveAs(game, kBoris, "old");
    ExpectMessage(game, "The game could not be saved: " + reason);
    EXPECT_EQ(CampaignOf(game.State()), kBoris) << "the campaign goes on as it stands";
    EXPECT_EQ(game.Files.Bytes("old.OXL"), kAnnaFile);
  }
}

struct LoadGameTest : ::testing::Test {
  MemoryFileStore Files;
};

TEST_F(LoadGameTest, ASavedCampaignComesBackWithItsCode) {
  for (const SavedCampaign& campaign : {kAnna, kBoris}) {
    SCOPED_TRACE(campaign.Code);
    TestGame saver(Files);
    SaveAs(saver, campaign, "c");
    TestGame game(Files);
    LoadAs(game, "c", campaign.Code);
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
  EXPECT_EQ(Files.OpenReadings(), 0) << "every file read is closed";
}

// Any state whose texts hold no CR, LF or 26, saved under any name, loads back field for field.
TEST_F(LoadGameTest, AnyCampaignSavedUnderAnyNameLoadsBack) {
  std::mt19937 generator(1987);
  const auto draw = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator);
  };
  const auto bytes = [&](int low, int high, int longest, std::string_view refused) {
    std::string text;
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
    const std::string name = bytes(32, 255, 8, "/");
    SCOPED_TRACE("campaign " + std::to_string(i));

    TestGame saver(Files);
    SaveAs(saver, campaign, name);
    TestGame game(Files);
    LoadAs(game, name, campaign.Code);
    ASSERT_FALSE(game.State().LoadFailed) << ScreenDump(game.View());
    ASSERT_EQ(CampaignOf(game.State()), campaign);
    ASSERT_FALSE(game.State().CodeRejected);
    ASSERT_EQ(game.State().EnemyShields, 0);
    ASSERT_EQ(game.State().RaceName, "");
  }
}

TEST_F(LoadGameTest, TheCodeMustMatchByteForByte) {
  Files.Put("anna.OXL", kAnnaFile);  // code Q7#kz
  const struct {
    std::string Typed;
    bool Rejected;
  } cases[] = {{"Q7#kz", false}, {"q7#KZ", true}, {"Q7#k", true},
               {"Q7#kzz", true}, {"", true},      {" Q7#kz", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game(Files);
    LoadAs(game, "anna", c.Typed);
    EXPECT_EQ(game.State().CodeRejected, c.Rejected);
    EXPECT_EQ(game.State().TypedCode, c.Typed);
    EXPECT_FALSE(game.State().LoadFailed);
  }
}

TEST_F(LoadGameTest, AFileOfFiveLinesHasAnEmptyCode) {
  Files.Put("five.OXL", "Anna\r\nNova\r\n120\r\n-15\r\n1\r\n");
  TestGame game(Files);
  LoadAs(game, "five", "");
  EXPECT_EQ(CampaignOf(game.State()), (SavedCampaign{"Anna", "Nova", 120, -15, 1, 0, 0, 0, 0, ""}));
  EXPECT_FALSE(game.State().CodeRejected);
  TestGame typed(Files);
  LoadAs(typed, "five", "x");
  EXPECT_TRUE(typed.State().CodeRejected);
}

TEST_F(LoadGameTest, ReadsOddFilesAsTheFormatSays) {
  std::string unixFile = kAnnaFile;
  std::erase(unixFile, '\r');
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
    Files.Put("odd.OXL", c.Bytes);
    TestGame game(Files);
    LoadAs(game, "odd", c.Campaign.Code);
    EXPECT_FALSE(game.State().LoadFailed) << ScreenDump(game.View());
    EXPECT_EQ(CampaignOf(game.State()), c.Campaign);
    EXPECT_FALSE(game.State().CodeRejected);
  }
}

// What follows the ten lines is never read: a file that goes on without end after them loads.
TEST_F(LoadGameTest, ASaveFollowedByBytesWithoutEndLoads) {
  Files.Files["long.OXL"] = {.Bytes = kAnnaFile, .Endless = true};
  TestGame game(Files);
  LoadAs(game, "long", kAnna.Code);
  EXPECT_FALSE(game.State().LoadFailed) << ScreenDump(game.View());
  EXPECT_EQ(CampaignOf(game.State()), kAnna);
  EXPECT_FALSE(game.State().CodeRejected);
  EXPECT_EQ(Files.OpenReadings(), 0);
}

// A signal that breaks off reads (the terminal's, which the device acts on between them) only
// makes the load ask again.
TEST_F(LoadGameTest, ReadsBrokenOffBySignalsStillLoad) {
  Files.Files["anna.OXL"] = {.Bytes = kAnnaFile, .Interruptions = 3};
  TestGame game(Files);
  LoadAs(game, "anna", kAnna.Code);
  EXPECT_FALSE(game.State().LoadFailed) << ScreenDump(game.View());
  EXPECT_EQ(CampaignOf(game.State()), kAnna);
  EXPECT_EQ(game.Device.KeysLeft(), 0U);
}

TEST_F(LoadGameTest, AFileThatCannotBeUsedSaysWhyKeepsNothingAndAsksNoCode) {
  Files.RefusedOpens = {{"dir.OXL", "Is a directory"},
                        {"pipe.OXL", "Not a regular file"},
                        {"secret.OXL", "Permission denied"}};
  Files.Put("bad.OXL", "Anna\r\nNova\r\n1\r\n2\r\n3\r\n4\r\nlots\r\n6\r\n7\r\nC\r\n");
  // A read error is an error, never an end of the file, even after the first lines.
  Files.Files["broken.OXL"] = {.Bytes = kAnnaFile, .ReadableBytes = 20};
  Files.Files["faulty.OXL"] = {
      .Bytes = kAnnaFile, .ReadableBytes = 0, .ReadFailure = "Invalid argument"};
  const struct {
    std::string Typed;
    std::string Message;
  } cases[] = {
      {"missing", "Could not open missing.OXL: No such file or directory"},
      {"nope/a", "Could not open nope/a.OXL: No such file or directory"},
      {"dir", "Could not open dir.OXL: Is a directory"},
      {"pipe", "Could not open pipe.OXL: Not a regular file"},
      {"secret", "Could not open secret.OXL: Permission denied"},
      {"broken", "Could not open broken.OXL: Input/output error"},
      {"faulty", "Could not open faulty.OXL: Invalid argument"},
      {"bad", "bad.OXL is not a saved game: line 7 is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game(Files);
    game.State().CodeRejected = false;
    LoadAs(game, c.Typed, "C");
    ExpectMessage(game, c.Message);
    EXPECT_TRUE(game.State().LoadFailed);
    EXPECT_FALSE(game.State().CodeRejected);
    EXPECT_EQ(CampaignOf(game.State()), SavedCampaign{}) << "nothing of the file is kept";
    EXPECT_EQ(game.Device.KeysLeft(), 2U) << "no code is asked";
  }
  EXPECT_EQ(Files.OpenReadings(), 0) << "every file read is closed";
}

// Ten lines that do not end within 64 MiB: a file that goes on without a line end for ever.
TEST_F(LoadGameTest, AFileWhoseLinesRunOnPast64MiBIsNoSavedGame) {
  Files.Files["huge.OXL"] = {.Bytes = "Anna", .Endless = true};
  TestGame game(Files);
  LoadAs(game, "huge", "C");
  ExpectMessage(game, "huge.OXL is not a saved game: it is larger than 64 MiB.");
  EXPECT_TRUE(game.State().LoadFailed);
  EXPECT_EQ(CampaignOf(game.State()), SavedCampaign{});
  EXPECT_EQ(game.Device.KeysLeft(), 2U) << "no code is asked";
  EXPECT_EQ(Files.OpenReadings(), 0);
}

// The game holds names as code page 437 bytes; the store is handed them in the device's
// encoding (the test console's is UTF-8, as a UTF-8 terminal's), cut to eight characters first.
TEST_F(LoadGameTest, ANameBeyondAsciiIsSavedAndFoundInTheDevicesEncoding) {
  const struct {
    std::string Typed;  // code page 437 bytes, as the line editor gives them
    std::string File;   // UTF-8, as the store is handed it
  } cases[] = {
      {"caf\x82", "caf\xc3\xa9.OXL"},  // café
      {"\x8e\x99\x9a\x81\xe1\xa4\xa5\x9c\x9b",
       "\xc3\x84\xc3\x96\xc3\x9c\xc3\xbc\xc3\x9f\xc3\xb1\xc3\x91\xc2\xa3.OXL"},  // ÄÖÜüßñÑ£ of
                                                                                 // ÄÖÜüßñÑ£¢
      {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.OXL"},  // ╔═╗
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TestGame saver(Files);
    SaveAs(saver, kAnna, c.Typed);
    EXPECT_EQ(RowTrimmed(saver.View(), 2), "") << "saved";
    EXPECT_EQ(Files.Bytes(c.File), kAnnaFile);
    TestGame loader(Files);
    LoadAs(loader, c.Typed, kAnna.Code);
    EXPECT_FALSE(loader.State().LoadFailed) << ScreenDump(loader.View());
    EXPECT_EQ(CampaignOf(loader.State()), kAnna);
  }
  std::vector<std::string> files;
  for (const auto& c : cases) files.push_back(c.File);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(Files.Names(), files);
}

TEST_F(LoadGameTest, AGoodLoadAfterAFailedOneClearsTheFailure) {
  TestGame game(Files);
  game.Keys("anna\r");
  LoadGame(game.Game);
  ASSERT_TRUE(game.State().LoadFailed);
  Files.Put("anna.OXL", kAnnaFile);
  game.Keys("anna\rQ7#kz\r");
  LoadGame(game.Game);
  EXPECT_FALSE(game.State().LoadFailed);
  EXPECT_FALSE(game.State().CodeRejected);
  EXPECT_EQ(CampaignOf(game.State()), kAnna);
}

TEST_F(LoadGameTest, TheStartUpAsksAgainUnderTheMessage) {
  TestGame game(Files);
  game.Keys(" y");
  game.Keys("nofile\r");
  EXPECT_THROW(RunGame(game.Game, 0), KeysExhausted);  // waiting at the question again
  const std::string message = "Could not open nofile.OXL: No such file or directory";
  EXPECT_EQ(RowTrimmed(game.View(), 0), "Do you wish to load a saved game?");
  EXPECT_EQ(RowTrimmed(game.View(), 1), kLoadPrompt);
  EXPECT_EQ(RowTrimmed(game.View(), 2), "nofile");
  EXPECT_EQ(RowTrimmed(game.View(), 3), message);
  EXPECT_EQ(game.View().At(3, 0).Colour, 12);
  EXPECT_EQ(RowTrimmed(game.View(), 4), "Do you wish to load a saved game?");
  EXPECT_EQ(game.View().At(4, 0).Colour, 2);
}

}  // namespace
