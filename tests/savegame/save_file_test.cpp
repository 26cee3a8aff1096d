#include "savegame/save_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/disk_file_store.hpp"
#include "savegame/save_test_support.hpp"

namespace {

// The open files of this process.
std::size_t OpenFiles() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

struct ReadSavedFileTest : InTemporaryFolder {
  DiskFileStore Store;
};

struct RunEndedHere {};

// The hook runs before every read, so a run that ends there (as the terminal ends it on a
// signal) ends the read of even a huge file at once, and the file is closed.
TEST_F(ReadSavedFileTest, TheHookBetweenReadsCanEndAHugeRead) {
  { std::ofstream sparse("huge.OXL"); }
  std::filesystem::resize_file("huge.OXL", std::uintmax_t{100} << 30);
  const std::size_t filesBefore = OpenFiles();
  int calls = 0;
  const auto endOnTheThirdRead = [&calls] {
    if (++calls == 3) throw RunEndedHere{};
  };
  EXPECT_THROW(ReadSavedFile(Store, "huge.OXL", endOnTheThirdRead), RunEndedHere);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(OpenFiles(), filesBefore);
}

TEST_F(ReadSavedFileTest, TheHookRunsBeforeEveryRead) {
  { std::ofstream sparse("huge.OXL"); }
  std::filesystem::resize_file("huge.OXL", std::uintmax_t{1} << 30);
  int calls = 0;
  const LoadedFile loaded = ReadSavedFile(Store, "huge.OXL", [&calls] { ++calls; });
  EXPECT_EQ(loaded.Outcome.What, ReadOutcome::Result::TooLarge);
  EXPECT_GE(calls, 64) << "at least one a megabyte";

  WriteBytes("small.OXL", SaveFileText({"Anna", "Nova", 1, 2, 3, 4, 5, 6, 7, "C"}));
  calls = 0;
  EXPECT_EQ(ReadSavedFile(Store, "small.OXL", [&calls] { ++calls; }).Outcome.What,
            ReadOutcome::Result::Loaded);
  EXPECT_EQ(calls, 1);
}

}  // namespace
