#include "platform/windows/windows_recording_file.hpp"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/windows/system_reason.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_names.hpp"

namespace {

class WindowsRecordingFile final : public RecordingOutput {
 public:
  explicit WindowsRecordingFile(const std::string& path);
  // A file opened already, or the reason there is none.
  WindowsRecordingFile(HANDLE file, std::string failure)
      : file_(file), failure_(std::move(failure)) {}
  ~WindowsRecordingFile() override;
  WindowsRecordingFile(const WindowsRecordingFile&) = delete;
  WindowsRecordingFile& operator=(const WindowsRecordingFile&) = delete;

  void Write(std::string_view text) override;
  std::string Failure() const override { return failure_; }

 private:
  void Fail(std::string reason);

  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string failure_;
};

}  // namespace

WindowsRecordingFile::WindowsRecordingFile(const std::string& path) {
  // The name alone is checked, as a folder's separators would be refused: C:\games\CON.txt is
  // tested as CON.txt.
  if (std::string problem = WindowsNameProblem(SplitPath(path).Name); !problem.empty()) {
    failure_ = std::move(problem);
    return;
  }
  // Opened, not created afresh, so an existing file keeps its attributes; emptied below.
  file_ =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    failure_ = WindowsReason(GetLastError());
    return;
  }
  if (GetFileType(file_) != FILE_TYPE_DISK) {
    Fail("Not a regular file");
    return;
  }
  // Refused as Windows refuses it to a plain create, administrators included (and Wine's as
  // root, which would otherwise write it).
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file_, &information) != 0 &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    Fail(WindowsReason(ERROR_ACCESS_DENIED));
    return;
  }
  // The file pointer is still at 0 after the open, so this cuts the file to nothing. It follows
  // the checks so that a refused file keeps its bytes.
  if (SetEndOfFile(file_) == 0) Fail(WindowsReason(GetLastError()));
}

WindowsRecordingFile::~WindowsRecordingFile() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

// Needs an open handle; resetting it keeps the destructor from closing it again.
void WindowsRecordingFile::Fail(std::string reason) {
  failure_ = std::move(reason);
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

void WindowsRecordingFile::Write(std::string_view text) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  while (file_ != INVALID_HANDLE_VALUE && !text.empty()) {
    const auto chunk = static_cast<DWORD>(std::min(text.size(), kChunk));
    DWORD written = 0;
    if (::WriteFile(file_, text.data(), chunk, &written, nullptr) == 0) {
      Fail(WindowsReason(GetLastError()));
      return;
    }
    if (written == 0) {
      Fail(WindowsReason(ERROR_WRITE_FAULT));  // no progress: never spin
      return;
    }
    text.remove_prefix(written);
  }
}

std::unique_ptr<RecordingOutput> OpenRecordingFile(const std::string& path) {
  return std::make_unique<WindowsRecordingFile>(path);
}

std::unique_ptr<RecordingOutput> RecordingToHandle(HANDLE file) {
  return std::make_unique<WindowsRecordingFile>(file, std::string());
}

std::unique_ptr<RecordingOutput> UnwrittenRecording(std::string reason) {
  return std::make_unique<WindowsRecordingFile>(INVALID_HANDLE_VALUE, std::move(reason));
}

namespace {

// Whether two handles are one file: the same volume and the same index on it.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return GetFileInformationByHandle(a, &first) != 0 &&
         GetFileInformationByHandle(b, &second) != 0 &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

std::string RecordingFileProblem(const std::string& path) {
  if (!WindowsNameProblem(SplitPath(path).Name).empty()) return {};  // refused as it opens
  // Opened for no access at all, which every file's sharing allows.
  HANDLE named = CreateFileW(WideFromUtf8(path).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return {};  // a new file is no other file
  std::string problem;
  if (SameFile(named, GetStdHandle(STD_OUTPUT_HANDLE))) {
    problem = "it is the program's output";
  } else if (SameFile(named, GetStdHandle(STD_ERROR_HANDLE))) {
    problem = "it is where its errors go";
  }
  CloseHandle(named);
  return problem;
}
