// The games kept on disk: the state folder as XDG names it, its folders made for the owner
// alone, each game a new file that no link planted in its place redirects, and the last hundred
// kept, the oldest removed first.

#include "platform/posix/kept_games_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix/disk_files.hpp"
#include "program/kept_games.hpp"

namespace {

const UtcTime kBegun = {
    .Date = {.Year = 2027, .Month = 1, .Day = 4}, .Hour = 12, .Minute = 0, .Second = 5};

unsigned ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777U;
}

// A variable of the environment set, or unset, for one test.
class Variable {
 public:
  Variable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Variable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KeptGamesFolder, IsTheStateFolderXdgNames) {
  const struct {
    std::optional<std::string> State;
    std::optional<std::string> Home;
    std::string Folder;
  } cases[] = {
      {"/data/state", "/home/anna", "/data/state/crisis/games"},
      {"/data/state/", "/home/anna", "/data/state/crisis/games"},
      {std::nullopt, "/home/anna", "/home/anna/.local/state/crisis/games"},
      {"", "/home/anna", "/home/anna/.local/state/crisis/games"},
      // A relative path is no state folder: XDG's rule.
      {"relative/state", "/home/anna", "/home/anna/.local/state/crisis/games"},
      {std::nullopt, std::nullopt, ""},
      {std::nullopt, "", ""},
      {std::nullopt, "home", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.State.value_or("(unset)") + ", " + c.Home.value_or("(unset)"));
    const Variable state("XDG_STATE_HOME", c.State);
    const Variable home("HOME", c.Home);
    std::string reason;
    EXPECT_EQ(KeptGamesFolder(reason), c.Folder);
    EXPECT_EQ(reason, c.Folder.empty()
                          ? "HOME names no folder, so there is no state folder to keep games in"
                          : "");
  }
}

struct KeptGamesFolderTest : InTemporaryFolder {
  std::string GamesFolder() const { return (Folder() / "state/crisis/games").string(); }

  // A game kept: its recording, which writes `text`, and its path.
  std::string Keep(std::uint64_t seed, const std::string& text = "crisis-recording 1\n",
                   const UtcTime& begun = kBegun) {
    std::string place;
    auto output = OpenKeptGame(GamesFolder(), begun, seed, place);
    EXPECT_EQ(output->Failure(), "");
    output->Write(text);
    return place;
  }
};

TEST_F(KeptGamesFolderTest, TheFoldersAreTheOwnersAloneAndTheGameAFileOfItsOwn) {
  const mode_t old = umask(022);
  const std::string place = Keep(20270104, "the recording");
  umask(old);
  EXPECT_EQ(place, GamesFolder() + "/2027-01-04T12-00-05Z-20270104.crec");
  EXPECT_EQ(FileBytes(place), "the recording");
  for (const char* folder : {"state", "state/crisis", "state/crisis/games"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(ModeOf(Folder() / folder), 0700U);
  }
  EXPECT_EQ(ModeOf(place), 0600U);
  // A folder there already keeps its own mode.
  std::filesystem::permissions(GamesFolder(), std::filesystem::perms(0750));
  (void)Keep(7);
  EXPECT_EQ(ModeOf(GamesFolder()), 0750U);
}

TEST_F(KeptGamesFolderTest, ALinkPlantedInTheGamesPlaceIsNeverFollowed) {
  std::filesystem::create_directories(GamesFolder());
  WriteBytes(Folder() / "victim", "the player's own");
  const std::string planted = GamesFolder() + "/" + KeptGameName(kBegun, 5);
  std::filesystem::create_symlink(Folder() / "victim", planted);
  std::filesystem::create_symlink(Folder() / "nowhere",
                                  GamesFolder() + "/" + KeptGameName(kBegun, 5, 2));
  const std::string place = Keep(5, "the game");
  EXPECT_EQ(place, GamesFolder() + "/" + KeptGameName(kBegun, 5, 3));
  EXPECT_EQ(FileBytes(place), "the game");
  EXPECT_EQ(FileBytes(Folder() / "victim"), "the player's own");
  EXPECT_FALSE(std::filesystem::exists(Folder() / "nowhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

TEST_F(KeptGamesFolderTest, TheLastHundredAreKeptTheOldestRemovedFirst) {
  std::filesystem::create_directories(GamesFolder());
  WriteBytes(Folder() / "victim", "the player's own");
  // A hundred games a minute apart, the oldest of them a link to a file of the player's.
  for (int i = 0; i < 100; ++i) {
    const UtcTime begun{.Date = kBegun.Date, .Hour = 10, .Minute = i % 60, .Second = i / 60};
    const std::string name = GamesFolder() + "/" + KeptGameName(begun, 1);
    if (i == 0) {
      std::filesystem::create_symlink(Folder() / "victim", name);
    } else {
      WriteBytes(name, "an older game");
    }
  }
  WriteBytes(GamesFolder() + "/notes.txt", "not a game");
  const std::vector<std::string> before = Entries(GamesFolder());
  const std::string place = Keep(9);
  std::vector<std::string> expected(before.begin() + 1, before.end());
  expected.push_back(std::filesystem::path(place).filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(GamesFolder()), expected);
  EXPECT_EQ(before[0], KeptGameName({.Date = kBegun.Date, .Hour = 10}, 1));
  EXPECT_EQ(FileBytes(Folder() / "victim"), "the player's own");  // the link went, not its file
}

TEST_F(KeptGamesFolderTest, AFolderThatCannotBeMadeIsTheRecordingsFailure) {
  WriteBytes(Folder() / "state", "a file where the folder would be");
  std::string place;
  auto output = OpenKeptGame(GamesFolder(), kBegun, 1, place);
  EXPECT_EQ(output->Failure(),
            "the games folder " + GamesFolder() + " could not be made: Not a directory");
  EXPECT_EQ(place, "");
  output->Write("nothing goes anywhere");
}

}  // namespace
