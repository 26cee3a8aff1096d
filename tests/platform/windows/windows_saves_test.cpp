// The game's saves and loads on Windows' file store: written and read back, and the messages
// of the names Windows refuses.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/windows/windows_file_store.hpp"
#include "savegame/save_test_support.hpp"
#include "support/in_temporary_folder.hpp"
#include "support/test_game.hpp"

namespace {

struct WindowsSavesTest : InTemporaryFolder {
  WindowsFileStore Files;  // the current folder's
};

TEST_F(WindowsSavesTest, ACampaignSavedComesBackWithItsCode) {
  // A name typed with code page 437's e-acute (130), as the console's keys give it.
  for (const std::string typed : {"Anna", "caf\x82"}) {
    SCOPED_TRACE(typed);
    TestGame saver(Files);
    SaveAs(saver, kAnna, typed);
    EXPECT_EQ(RowTrimmed(saver.View(), 2), "") << "a save that worked says nothing";
    TestGame game(Files);
    LoadAs(game, typed, kAnna.Code);
    EXPECT_EQ(CampaignOf(game.State()), kAnna);
    EXPECT_FALSE(game.State().LoadFailed);
    EXPECT_FALSE(game.State().CodeRejected);
    EXPECT_EQ(game.Device.KeysLeft(), 0U);
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(L"caf\u00e9.OXL")));
  EXPECT_EQ(std::filesystem::file_size("Anna.OXL"), 187U);
}

TEST_F(WindowsSavesTest, ANameWindowsRefusesSaysWhyInLightRedAndSavesNothing) {
  const struct {
    std::string Typed;
    std::string Reason;
  } cases[] = {
      {"CON", "Windows keeps this name for a device"},
      {"lpt1", "Windows keeps this name for a device"},
      {"aux.x", "Windows keeps this name for a device"},
      {"a*b", "A Windows file name holds none of \\ / : * ? \" < > |"},
      {"c:x", "A Windows file name holds none of \\ / : * ? \" < > |"},
      {"up\\x", "A Windows file name holds none of \\ / : * ? \" < > |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TestGame game(Files);
    SaveAs(game, kAnna, c.Typed);
    const std::string message = "The game could not be saved: " + c.Reason;
    EXPECT_EQ(RowTrimmed(game.View(), 2), message);
    EXPECT_EQ(RowColours(game.View(), 2, 0, static_cast<int>(message.size())),
              std::vector<int>(message.size(), 12));

    TestGame loader(Files);
    LoadAs(loader, c.Typed, "C");
    EXPECT_EQ(RowTrimmed(loader.View(), 2), "Could not open " + c.Typed + ".OXL: " + c.Reason);
    EXPECT_TRUE(loader.State().LoadFailed);
    EXPECT_EQ(loader.Device.KeysLeft(), 2U) << "no code is asked";
  }
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

}  // namespace
