// The saved game read from the store: the hook that lets the device act between reads, and
// every file closed however the reading ends. The same on a real disk is in the disk store's
// tests.
#include "savegame/save_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "savegame/save_test_support.hpp"
#include "support/memory_file_store.hpp"

namespace {

struct RunEndedHere {};

// The hook runs before every read, so a run that ends there (as the terminal ends it on a
// signal) ends the read of even an endless file at once, and the file is closed.
TEST(ReadSaveFromStore, TheHookBetweenReadsCanEndAnEndlessRead) {
  MemoryFileStore files;
  files.Files["huge.OXL"] = {.Bytes = "N", .Endless = true};
  int calls = 0;
  const auto endOnTheThirdRead = [&calls] {
    if (++calls == 3) throw RunEndedHere{};
  };
  EXPECT_THROW(ReadSaveFromStore(files, "huge.OXL", endOnTheThirdRead), RunEndedHere);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(files.OpenReadings(), 0);
}

TEST(ReadSaveFromStore, TheHookRunsBeforeEveryRead) {
  MemoryFileStore files;
  files.Files["huge.OXL"] = {.Bytes = "N", .Endless = true};
  int calls = 0;
  const LoadedFile loaded = ReadSaveFromStore(files, "huge.OXL", [&calls] { ++calls; });
  EXPECT_EQ(loaded.Outcome.What, ReadOutcome::Result::TooLarge);
  EXPECT_GE(calls, 64) << "at least one a megabyte";

  files.Put("small.OXL", SaveFileText({"Anna", "Nova", 1, 2, 3, 4, 5, 6, 7, "C"}));
  calls = 0;
  EXPECT_EQ(ReadSaveFromStore(files, "small.OXL", [&calls] { ++calls; }).Outcome.What,
            ReadOutcome::Result::Loaded);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(files.OpenReadings(), 0);
}

// A read that a signal breaks off is asked again, the hook first each time, so the device acts
// on the signal (and may end the run) and an ordinary signal loses no byte.
TEST(ReadSaveFromStore, AReadBrokenOffByASignalRunsTheHookAndIsAskedAgain) {
  MemoryFileStore files;
  files.Files["anna.OXL"] = {.Bytes = kAnnaFile, .Interruptions = 2};
  int calls = 0;
  const LoadedFile loaded = ReadSaveFromStore(files, "anna.OXL", [&calls] { ++calls; });
  EXPECT_EQ(loaded.Outcome.What, ReadOutcome::Result::Loaded);
  EXPECT_EQ(loaded.Outcome.Campaign, kAnna);
  EXPECT_EQ(calls, 3) << "the read, and again after each of its two signals";

  calls = 0;
  const auto endAtTheSignal = [&calls] {
    if (++calls == 2) throw RunEndedHere{};
  };
  EXPECT_THROW(ReadSaveFromStore(files, "anna.OXL", endAtTheSignal), RunEndedHere);
  EXPECT_EQ(files.OpenReadings(), 0);
}

// A read that fails is the store's reason, never an end of the file, however much was read.
TEST(ReadSaveFromStore, AReadThatFailsMidwayGivesTheReason) {
  MemoryFileStore files;
  files.Files["broken.OXL"] = {
      .Bytes = kAnnaFile, .ReadableBytes = 30, .ReadFailure = "Input/output error"};
  const LoadedFile loaded = ReadSaveFromStore(files, "broken.OXL", [] {});
  EXPECT_EQ(loaded.Outcome.What, ReadOutcome::Result::Unreadable);
  EXPECT_EQ(loaded.Reason, "Input/output error");
  EXPECT_EQ(files.OpenReadings(), 0);

  const LoadedFile missing = ReadSaveFromStore(files, "gone.OXL", [] {});
  EXPECT_EQ(missing.Outcome.What, ReadOutcome::Result::Unreadable);
  EXPECT_EQ(missing.Reason, "No such file or directory");
}

}  // namespace
