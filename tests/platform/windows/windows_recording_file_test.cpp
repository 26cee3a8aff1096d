// A recording on a Windows disk: every piece reaches the file as it is written (another reader
// sees it at once, so an end by Ctrl-C or a crash loses nothing), an old file is emptied, and
// what is no file on a disk is refused with the reason.

#include "platform/windows/windows_recording_file.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/windows/system_reason.hpp"
#include "support/in_temporary_folder.hpp"

namespace {

// Opens the file a second time, often while the recording still holds it, so it sees only what has
// left the writer's own buffers and needs the writer to share the file for reading. A file that
// cannot be opened gives an empty string, just as an empty file does.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

using WindowsRecordingFileTest = InTemporaryFolder;

TEST_F(WindowsRecordingFileTest, EachPieceIsInTheFileAsSoonAsItIsWritten) {
  const auto recording = OpenRecordingFile("game.crec");
  EXPECT_EQ(recording->Failure(), "");
  recording->Write("crisis-recording 1\n");
  EXPECT_EQ(FileBytes("game.crec"), "crisis-recording 1\n");
  recording->Write("keys x");
  EXPECT_EQ(FileBytes("game.crec"), "crisis-recording 1\nkeys x");
  EXPECT_EQ(recording->Failure(), "");
}

TEST_F(WindowsRecordingFileTest, AnOldFileIsEmptiedAndKeepsItsAttributes) {
  { std::ofstream("old.crec", std::ios::binary) << "an older and longer recording\n"; }
  ASSERT_TRUE(SetFileAttributesW(L"old.crec", FILE_ATTRIBUTE_HIDDEN));
  {
    const auto recording = OpenRecordingFile("old.crec");
    EXPECT_EQ(FileBytes("old.crec"), "");
    recording->Write("new\n");
  }
  EXPECT_EQ(FileBytes("old.crec"), "new\n");
  EXPECT_NE(GetFileAttributesW(L"old.crec") & FILE_ATTRIBUTE_HIDDEN, 0U);
}

TEST_F(WindowsRecordingFileTest, APathInAFolderAndANameBeyondAsciiGoToWindowsInUtf16) {
  std::filesystem::create_directory("runs");
  const auto recording = OpenRecordingFile("runs\\caf\xC3\xA9.crec");
  recording->Write("x");
  EXPECT_EQ(recording->Failure(), "");
  EXPECT_EQ(FileBytes(L"runs\\caf\u00e9.crec"), "x");
}

TEST_F(WindowsRecordingFileTest, WhatIsNoFileOnADiskIsRefusedWithTheReasonAndNothingWritten) {
  std::filesystem::create_directory("folder.crec");
  { std::ofstream("kept.crec", std::ios::binary) << "kept"; }
  ASSERT_TRUE(SetFileAttributesW(L"kept.crec", FILE_ATTRIBUTE_READONLY));
  const struct {
    std::string Path;
    std::string Failure;
  } cases[] = {
      {"CON", "Windows keeps this name for a device"},
      {"nul.crec", "Windows keeps this name for a device"},
      {"runs\\COM1", "Windows keeps this name for a device"},
      {"a*b.crec", "A Windows file name holds none of \\ / : * ? \" < > |"},
      {"missing\\game.crec", WindowsReason(ERROR_PATH_NOT_FOUND)},
      {"folder.crec", WindowsReason(ERROR_ACCESS_DENIED)},
      {"kept.crec", WindowsReason(ERROR_ACCESS_DENIED)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto recording = OpenRecordingFile(c.Path);
    recording->Write("keys x\n");
    EXPECT_EQ(recording->Failure(), c.Failure);
  }
  EXPECT_EQ(FileBytes("kept.crec"), "kept");
  SetFileAttributesW(L"kept.crec", FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
