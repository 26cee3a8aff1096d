// The games kept on Windows: the folder under LOCALAPPDATA, made where missing, each game a new
// file (a name taken gives the game the next one, the file there left as it was), and the last
// hundred kept, the oldest removed first.

#include "platform/windows/windows_kept_games.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program/kept_games.hpp"
#include "support/in_temporary_folder.hpp"

namespace {

const UtcTime kBegun = {
    .Date = {.Year = 2027, .Month = 1, .Day = 4}, .Hour = 12, .Minute = 0, .Second = 5};

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using WindowsKeptGamesTest = InTemporaryFolder;

TEST_F(WindowsKeptGamesTest, TheFolderIsLocalAppDatasCrisisGames) {
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", L"C:\\Users\\anna\\AppData\\Local"), 0);
  std::string reason;
  EXPECT_EQ(KeptGamesFolder(reason), "C:\\Users\\anna\\AppData\\Local\\crisis\\games");
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", L""), 0);
  EXPECT_EQ(KeptGamesFolder(reason), "");
  EXPECT_EQ(reason, "LOCALAPPDATA is not set, so there is no folder to keep games in");
}

TEST_F(WindowsKeptGamesTest, AGameIsANewFileInFoldersMadeWhereMissing) {
  const std::string folder = (Folder() / "local" / "crisis" / "games").string();
  std::filesystem::create_directories(Folder() / "local");
  std::string place;
  auto output = OpenKeptGame(folder, kBegun, 20270104, place);
  EXPECT_EQ(output->Failure(), "");
  output->Write("the game");
  EXPECT_EQ(place, folder + "\\2027-01-04T12-00-05Z-20270104.crec");
  EXPECT_EQ(FileBytes(place), "the game");
  // The same second and seed again: the next name, the first game left as it was.
  output = OpenKeptGame(folder, kBegun, 20270104, place);
  output->Write("another");
  EXPECT_EQ(place, folder + "\\2027-01-04T12-00-05Z-20270104-2.crec");
  EXPECT_EQ(FileBytes(folder + "\\2027-01-04T12-00-05Z-20270104.crec"), "the game");
}

TEST_F(WindowsKeptGamesTest, TheLastHundredAreKeptTheOldestRemovedFirst) {
  const std::filesystem::path games = Folder() / "crisis" / "games";
  std::filesystem::create_directories(games);
  for (int i = 0; i < 100; ++i) {
    const UtcTime begun{.Date = kBegun.Date, .Hour = 10, .Minute = i % 60, .Second = i / 60};
    std::ofstream(games / KeptGameName(begun, 1), std::ios::binary) << "an older game";
  }
  std::ofstream(games / "notes.txt", std::ios::binary) << "not a game";
  const std::vector<std::string> before = Entries(games);
  std::string place;
  (void)OpenKeptGame(games.string(), kBegun, 9, place);
  std::vector<std::string> expected(before.begin() + 1, before.end());
  expected.push_back(KeptGameName(kBegun, 9));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(games), expected);
}

TEST_F(WindowsKeptGamesTest, AFolderThatCannotBeMadeIsTheRecordingsFailure) {
  std::ofstream(Folder() / "crisis", std::ios::binary) << "a file where the folder would be";
  const std::string folder = (Folder() / "crisis" / "games").string();
  std::string place;
  auto output = OpenKeptGame(folder, kBegun, 1, place);
  EXPECT_NE(output->Failure().find("the games folder " + folder + " could not be made: "),
            std::string::npos)
      << output->Failure();
  EXPECT_EQ(place, "");
}

}  // namespace
