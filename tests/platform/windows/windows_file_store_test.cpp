#include "platform/windows/windows_file_store.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows/system_reason.hpp"
#include "savegame/save_file.hpp"
#include "support/in_temporary_folder.hpp"

namespace {

// Sorted, because a directory is listed in no promised order. Hidden files and folders are listed
// too, which the tests below rely on.
std::vector<std::wstring> Entries() {
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Binary, since text mode would turn "\r\n" into "\n" and hide a changed line end. A missing file
// gives the same empty text as an empty one.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Everything a reading gives, or its reason.
std::string ReadAll(WindowsFileStore& store, const std::string& name, std::string& reason) {
  auto reading = store.OpenFile(name, reason);
  // The caller tells a refusal from an empty file by the reason, as both give an empty text.
  if (!reading) return {};
  std::string bytes;
  char buffer[7];
  for (;;) {
    const auto count = reading->Fill(buffer, sizeof buffer);
    // The end of the file and a failed read both stop the loop, so a failure shows up as missing
    // bytes.
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

using WindowsFileStoreTest = InTemporaryFolder;

TEST_F(WindowsFileStoreTest, ASaveWritesTheBytesAndLeavesNoTemporaryFile) {
  WindowsFileStore store;
  EXPECT_EQ(store.WriteFile("camp.OXL", "first\r\n"), "");
  EXPECT_EQ(FileBytes("camp.OXL"), "first\r\n");
  EXPECT_EQ(store.WriteFile("camp.OXL", "second, longer\r\n"), "");
  EXPECT_EQ(FileBytes("camp.OXL"), "second, longer\r\n");
  // One byte over sixteen: anything left of the longer save would show behind the 3.
  EXPECT_EQ(store.WriteFile("camp.OXL", "3"), "");
  EXPECT_EQ(FileBytes("camp.OXL"), "3");
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"camp.OXL"});
}

TEST_F(WindowsFileStoreTest, AReplacedFileKeepsItsAttributes) {
  WriteBytes("hidden.OXL", "old");
  ASSERT_TRUE(SetFileAttributesW(L"hidden.OXL", FILE_ATTRIBUTE_HIDDEN));
  WindowsFileStore store;
  EXPECT_EQ(store.WriteFile("hidden.OXL", "new"), "");
  EXPECT_EQ(FileBytes("hidden.OXL"), "new");
  // GetFileAttributesW answers a failure with all bits set, which would pass this check too; the
  // bytes read above show that the file is there.
  EXPECT_NE(GetFileAttributesW(L"hidden.OXL") & FILE_ATTRIBUTE_HIDDEN, 0U);
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"hidden.OXL"});
}

TEST_F(WindowsFileStoreTest, AReadOnlyFileIsRefusedAndKept) {
  WriteBytes("kept.OXL", "old");
  ASSERT_TRUE(SetFileAttributesW(L"kept.OXL", FILE_ATTRIBUTE_READONLY));
  WindowsFileStore store;
  // The refusal has to be Windows' own for a protected file, and the next two checks show that it
  // came without harm: old bytes kept, nothing left beside them.
  EXPECT_EQ(store.WriteFile("kept.OXL", "new"), WindowsReason(ERROR_ACCESS_DENIED));
  EXPECT_EQ(FileBytes("kept.OXL"), "old");
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"kept.OXL"});
  // Windows does not delete a read-only file, so the attribute comes off once the checks are done.
  SetFileAttributesW(L"kept.OXL", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFileStoreTest, AFileWithOtherNamesIsRewrittenInPlace) {
  WriteBytes("one.OXL", "old and long");
  // Both names now lead to one file. Putting a new file in place of one.OXL would part them and
  // leave the old save under two.OXL.
  ASSERT_TRUE(CreateHardLinkW(L"two.OXL", L"one.OXL", nullptr));
  WindowsFileStore store;
  // The new text has 3 bytes and the old 12, so rewriting in place must also cut the file's
  // length.
  EXPECT_EQ(store.WriteFile("one.OXL", "new"), "");
  EXPECT_EQ(FileBytes("one.OXL"), "new");
  EXPECT_EQ(FileBytes("two.OXL"), "new") << "the other name shows the new save too";
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"one.OXL", L"two.OXL"}));
}

TEST_F(WindowsFileStoreTest, NamesGoToWindowsInUtf16) {
  WindowsFileStore store;
  // C3 A9 is the UTF-8 form of U+00E9. Passed on as bytes of a Windows code page, it would make
  // two other characters in the name.
  EXPECT_EQ(store.WriteFile("caf\xC3\xA9.OXL", "bytes"), "");
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"caf\u00e9.OXL"});
  std::string reason;
  EXPECT_EQ(ReadAll(store, "caf\xC3\xA9.OXL", reason), "bytes");
  EXPECT_EQ(reason, "");
}

TEST_F(WindowsFileStoreTest, DeviceNamesAndForbiddenCharactersAreRefusedForBothWays) {
  WindowsFileStore store;
  for (const std::string name :
       {"CON.OXL", "nul.OXL", "COM1.OXL", "LPT9.X.OXL", "a*b.OXL", "a:b.OXL", "a\\b.OXL"}) {
    SCOPED_TRACE(name);
    // An extension does not free a device name, nor does a second one or small letters. The colon
    // would name a stream inside a file called a, and the backslash a file in another folder.
    const std::string reason = store.WriteFile(name, "x");
    EXPECT_FALSE(reason.empty());
    std::string openReason;
    EXPECT_EQ(store.OpenFile(name, openReason), nullptr);
    // Saving and loading must give the same words for the same bad name.
    EXPECT_EQ(openReason, reason);
  }
  // A file called a, made by the colon or star names, would show up here.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WindowsFileStoreTest, AFolderIsNeitherWrittenNorRead) {
  std::filesystem::create_directory("dir.OXL");
  WindowsFileStore store;
  // Windows itself denies access when a folder is opened as a file, so both ways give that reason.
  EXPECT_EQ(store.WriteFile("dir.OXL", "x"), WindowsReason(ERROR_ACCESS_DENIED));
  std::string reason;
  EXPECT_EQ(store.OpenFile("dir.OXL", reason), nullptr);
  EXPECT_EQ(reason, WindowsReason(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(std::filesystem::is_directory("dir.OXL"));
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"dir.OXL"});
}

// Where a replay's saves go: the folder the player named, the names still checked as saves'.
TEST_F(WindowsFileStoreTest, AStoreInAFolderWritesAndReadsThereAndChecksItsNames) {
  std::filesystem::create_directory("saves");
  for (const std::string folder : {"saves", "saves\\", "saves/", ".\\saves"}) {
    SCOPED_TRACE(folder);
    // The folder comes with no separator, with either kind at its end, and with a leading dot;
    // each form must lead to the same file.
    WindowsFileStore store(folder);
    // The text is the folder as written, so each turn saves something different and the last
    // turn's bytes cannot pass for this one's.
    EXPECT_EQ(store.WriteFile("SLOT.OXL", folder), "");
    EXPECT_EQ(FileBytes("saves/SLOT.OXL"), folder);
    std::string reason;
    EXPECT_EQ(ReadAll(store, "SLOT.OXL", reason), folder);
    EXPECT_EQ(reason, "");
    // Compared word for word, as this reason is the store's own and not a system message.
    EXPECT_EQ(store.WriteFile("CON.OXL", "x"), "Windows keeps this name for a device");
    EXPECT_FALSE(store.WriteFile("a/b.OXL", "x").empty());
  }
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"saves"});
  std::vector<std::wstring> saved;
  for (const auto& entry : std::filesystem::directory_iterator("saves")) {
    saved.push_back(entry.path().filename().wstring());
  }
  EXPECT_EQ(saved, std::vector<std::wstring>{L"SLOT.OXL"});
  // Making the store does not fail; the missing folder is reported by the write, and as a path not
  // found, where a missing file has a different reason.
  WindowsFileStore missing("nowhere");
  EXPECT_EQ(missing.WriteFile("SLOT.OXL", "x"), WindowsReason(ERROR_PATH_NOT_FOUND));
}

TEST_F(WindowsFileStoreTest, AMissingFileSaysSo) {
  WindowsFileStore store;
  std::string reason;
  EXPECT_EQ(store.OpenFile("missing.OXL", reason), nullptr);
  EXPECT_EQ(reason, WindowsReason(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(reason.empty());
}

// The reader's hook runs before every read, so a run that ends there ends the read of even a
// huge file at once (a sparse gigabyte: Wine refuses larger ones), and the file is closed.
TEST_F(WindowsFileStoreTest, AHugeReadEndsAtTheHookAndClosesTheFile) {
  { std::ofstream sparse("huge.OXL"); }
  std::filesystem::resize_file("huge.OXL", std::uintmax_t{1} << 30);
  WindowsFileStore store;
  struct RunEndedHere {};
  DWORD handlesBefore = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  int calls = 0;
  EXPECT_THROW(ReadSaveFromStore(store, "huge.OXL",
                                 [&calls] {
                                   if (++calls == 3) throw RunEndedHere{};
                                 }),
               RunEndedHere);
  DWORD handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));
  EXPECT_EQ(handlesAfter, handlesBefore);
  EXPECT_EQ(ReadSaveFromStore(store, "huge.OXL", [] {}).Outcome.What,
            ReadOutcome::Result::TooLarge);
}

TEST(WindowsReason, GivesTheSystemsEnglishWordsWithoutTheFullStop) {
  const std::string reason = WindowsReason(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(reason.empty());
  // System messages end in a full stop and a line break; both must be gone for the reason to fit
  // inside a sentence.
  EXPECT_NE(reason.back(), '.');
  EXPECT_NE(reason.back(), '\n');
  // Windows and Wine word this message differently, so either phrase will do.
  EXPECT_TRUE(reason.find("cannot find") != std::string::npos ||
              reason.find("not found") != std::string::npos)
      << reason;
  // A code without a system message falls back to its number in decimal: 0x12345678 is 305419896.
  EXPECT_EQ(WindowsReason(0x12345678), "Windows error 305419896");
}

}  // namespace
