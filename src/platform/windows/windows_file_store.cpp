#include "platform/windows/windows_file_store.hpp"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/windows/system_reason.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_names.hpp"

namespace {

constexpr int kTemporaryNameAttempts = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr const char* kNotAFile = "Not a regular file";

// Closes the handle however the reading or writing ends: a run may end inside a read, by
// unwinding.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The error of the close, or ERROR_SUCCESS.
  DWORD Close() {
    if (!Valid()) return ERROR_SUCCESS;
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != 0 ? ERROR_SUCCESS : GetLastError();
  }

 private:
  HANDLE handle_;
};

DWORD WriteAll(HANDLE file, std::string_view bytes) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kChunk));
    DWORD written = 0;
    if (::WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;  // no progress: never spin
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

DWORD FillAndFlush(HANDLE file, std::string_view bytes) {
  const DWORD error = WriteAll(file, bytes);
  if (error != ERROR_SUCCESS) return error;
  return FlushFileBuffers(file) != 0 ? ERROR_SUCCESS : GetLastError();
}

// The whole path: Wine's ReplaceFileW finds no folder for a name alone.
std::wstring FullPath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return full;
}

// The path of the file the handle has open, every symbolic link followed; empty when unknown.
std::wstring FinalPath(HANDLE file) {
  const DWORD length = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
  if (length == 0) return {};
  std::wstring path(length, L'\0');
  const DWORD written = GetFinalPathNameByHandleW(file, path.data(), length, FILE_NAME_NORMALIZED);
  if (written == 0 || written >= length) return {};
  path.resize(written);
  return path;
}

// A new file beside `path` that nothing else uses.
FileHandle CreateTemporaryFile(const std::wstring& path, std::wstring& temporary, DWORD& error) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                std::to_wstring(attempt) + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return FileHandle(file);
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FileHandle();
  }
  error = ERROR_FILE_EXISTS;
  return FileHandle();
}

// Whether a temporary file failed for want of rights in the folder, where a rewrite in place
// still works; any other failure (a full disk) leaves the old file alone.
bool FolderTakesNoNewFile(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ||
         error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_FILE_EXISTS;
}

struct Replacement {
  DWORD Error = ERROR_SUCCESS;
  bool NoTemporaryFile = false;  // the folder took no temporary file
};

// A temporary file beside `path`, filled, flushed and put in its place: ReplaceFileW over an
// existing file keeps its attributes and permissions; MoveFileExW, with write-through, names a
// new one (and serves where ReplaceFileW cannot, as on some network shares). The temporary
// file is gone whatever happens.
Replacement ReplaceCarefully(const std::wstring& path, std::string_view bytes, bool existing) {
  std::wstring temporary;
  DWORD error = ERROR_SUCCESS;
  FileHandle file = CreateTemporaryFile(path, temporary, error);
  if (!file.Valid()) return {error, true};
  error = FillAndFlush(file.Get(), bytes);
  const DWORD closeError = file.Close();
  if (error == ERROR_SUCCESS) error = closeError;
  if (error == ERROR_SUCCESS && existing &&
      ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                   nullptr) == 0) {
    error = GetLastError();
    if (MoveFileExW(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      error = ERROR_SUCCESS;
    }
  } else if (error == ERROR_SUCCESS && !existing &&
             MoveFileExW(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) DeleteFileW(temporary.c_str());
  return {error, false};
}

// The new bytes over the old in the same file, still flushed. Room for the new length is made
// before any old byte changes, so a full disk leaves the old bytes as they were.
DWORD RewriteInPlace(HANDLE file, std::string_view bytes) {
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) == 0) return GetLastError();
  LARGE_INTEGER length{};
  length.QuadPart = static_cast<LONGLONG>(bytes.size());
  if (length.QuadPart > size.QuadPart &&
      (SetFilePointerEx(file, length, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(file) == 0)) {
    return GetLastError();
  }
  const LARGE_INTEGER start{};
  if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) == 0) return GetLastError();
  DWORD error = WriteAll(file, bytes);
  if (error == ERROR_SUCCESS && SetEndOfFile(file) == 0) error = GetLastError();
  if (error == ERROR_SUCCESS && FlushFileBuffers(file) == 0) error = GetLastError();
  return error;
}

// The old file's attributes on the new one: ReplaceFileW keeps them, but not every system's
// does (Wine's renames), nor the MoveFileExW it falls back on.
void KeepAttributes(const std::wstring& path, DWORD old) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD now = GetFileAttributesW(path.c_str());
  if (now == INVALID_FILE_ATTRIBUTES || (now & kKept) == (old & kKept)) return;
  const DWORD wanted = (now & ~kKept) | (old & kKept);
  SetFileAttributesW(path.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted);
}

FileHandle OpenForWriting(const std::wstring& path) {
  return FileHandle(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A save over a file that exists and may be written.
DWORD SaveOverExistingFile(FileHandle& file, const std::wstring& path, std::string_view bytes) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file.Get(), &information) == 0) return GetLastError();
  // Its other names must show the new save too.
  if (information.nNumberOfLinks > 1) return RewriteInPlace(file.Get(), bytes);
  std::wstring target = FinalPath(file.Get());
  if (target.empty()) target = FullPath(path);
  file.Close();
  const Replacement replaced = ReplaceCarefully(target, bytes, true);
  if (replaced.Error == ERROR_SUCCESS) {
    KeepAttributes(target, information.dwFileAttributes);
    return ERROR_SUCCESS;
  }
  if (!replaced.NoTemporaryFile || !FolderTakesNoNewFile(replaced.Error)) return replaced.Error;
  FileHandle again = OpenForWriting(target);
  if (!again.Valid()) return GetLastError();
  return RewriteInPlace(again.Get(), bytes);
}

// A save to a name that holds no file yet.
DWORD SaveNewFile(const std::wstring& path, std::string_view bytes) {
  const std::wstring full = FullPath(path);
  const Replacement replaced = ReplaceCarefully(full, bytes, false);
  if (!replaced.NoTemporaryFile || !FolderTakesNoNewFile(replaced.Error)) return replaced.Error;
  // There is nothing to damage: a plain create says whether the name can be made at all.
  FileHandle file(CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return GetLastError();
  const DWORD error = FillAndFlush(file.Get(), bytes);
  const DWORD closeError = file.Close();
  return error != ERROR_SUCCESS ? error : closeError;
}

// An open file read through ReadFile.
class WindowsFileReading final : public FileReading {
 public:
  explicit WindowsFileReading(HANDLE file) : file_(file) {}
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(room, 1U << 20));
    DWORD count = 0;
    if (ReadFile(file_.Get(), into, chunk, &count, nullptr) != 0) return count;
    error_ = GetLastError();
    if (error_ == ERROR_HANDLE_EOF) return 0;
    return -1;
  }
  std::string Reason() const override { return WindowsReason(error_); }

 private:
  FileHandle file_;
  DWORD error_ = ERROR_SUCCESS;
};

constexpr const char* kLink = "It is a symbolic link or junction, which a replay never follows";
constexpr const char* kOtherLinks = "It has other hard links, which a replay never writes through";

// The folder a replay's saves go to, open without FILE_SHARE_DELETE so that it cannot be moved
// or replaced while a save goes in.
HANDLE OpenFolder(const std::string& folder) {
  return CreateFileW(WideFromUtf8(folder).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Why a folder cannot be opened: a missing one is a path not found, as a plain create in it says.
std::string FolderReason(DWORD error) {
  return WindowsReason(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Why the file open at `path` (its reparse points not followed) is not a plain file of the
// folder's own, or nothing.
std::string RefusalInFolder(HANDLE file, const std::wstring& path,
                            BY_HANDLE_FILE_INFORMATION& information) {
  if (GetFileType(file) != FILE_TYPE_DISK) return kNotAFile;
  if (GetFileInformationByHandle(file, &information) == 0) return WindowsReason(GetLastError());
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kLink;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kNotAFile;
  if (!SamePath(FinalPath(file), path)) return kLink;
  if (information.nNumberOfLinks > 1) return kOtherLinks;
  return {};
}

// The path of a name in the folder, the folder's every link followed; empty when unknown.
std::wstring PathInFolder(HANDLE folder, const std::string& name) {
  const std::wstring path = FinalPath(folder);
  return path.empty() ? path : path + L"\\" + WideFromUtf8(name);
}

// A new file beside `path`, filled, flushed and moved over it; the temporary file is gone
// whatever happens.
DWORD MoveIntoPlace(const std::wstring& path, std::string_view bytes) {
  std::wstring temporary;
  DWORD error = ERROR_SUCCESS;
  FileHandle file = CreateTemporaryFile(path, temporary, error);
  if (!file.Valid()) return error;
  error = FillAndFlush(file.Get(), bytes);
  const DWORD closeError = file.Close();
  if (error == ERROR_SUCCESS) error = closeError;
  if (error == ERROR_SUCCESS &&
      MoveFileExW(temporary.c_str(), path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = GetLastError();
  }
  if (error != ERROR_SUCCESS) DeleteFileW(temporary.c_str());
  return error;
}

class WindowsFolderStore final : public FileStore {
 public:
  // The folder's path (UTF-8); a link on the path itself is the player's to name, and is
  // followed.
  explicit WindowsFolderStore(std::string folder) : folder_(std::move(folder)) {}
  std::string WriteFile(const std::string& name, std::string_view bytes) override;
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override;

 private:
  std::string folder_;
};

}  // namespace

std::string WindowsFolderStore::WriteFile(const std::string& name, std::string_view bytes) {
  if (std::string problem = WindowsNameProblem(name); !problem.empty()) return problem;
  const FileHandle folder(OpenFolder(folder_));
  if (!folder.Valid()) return FolderReason(GetLastError());
  const std::wstring path = PathInFolder(folder.Get(), name);
  if (path.empty()) return WindowsReason(GetLastError());
  BY_HANDLE_FILE_INFORMATION old{};
  bool existing = false;
  {
    // What stands there now, its reparse point not followed.
    const FileHandle there(
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (there.Valid()) {
      if (std::string refusal = RefusalInFolder(there.Get(), path, old); !refusal.empty()) {
        return refusal;
      }
      existing = true;
    } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
      return WindowsReason(error);
    }
  }
  // As Windows refuses it to a plain create, administrators included.
  if (existing && (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return WindowsReason(ERROR_ACCESS_DENIED);
  }
  const DWORD error = MoveIntoPlace(path, bytes);
  if (error != ERROR_SUCCESS) return WindowsReason(error);
  if (existing) KeepAttributes(path, old.dwFileAttributes);
  return {};
}

std::unique_ptr<FileReading> WindowsFolderStore::OpenFile(const std::string& name,
                                                          std::string& reason) {
  if (std::string problem = WindowsNameProblem(name); !problem.empty()) {
    reason = std::move(problem);
    return nullptr;
  }
  const FileHandle folder(OpenFolder(folder_));
  if (!folder.Valid()) {
    reason = FolderReason(GetLastError());
    return nullptr;
  }
  const std::wstring path = PathInFolder(folder.Get(), name);
  if (path.empty()) {
    reason = WindowsReason(GetLastError());
    return nullptr;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = WindowsReason(GetLastError());
    return nullptr;
  }
  auto reading = std::make_unique<WindowsFileReading>(file);
  BY_HANDLE_FILE_INFORMATION information{};
  reason = RefusalInFolder(file, path, information);
  if (reason == kOtherLinks) reason.clear();  // another name of the file harms no reading
  return reason.empty() ? std::move(reading) : nullptr;
}

std::string WindowsFileStore::WriteFile(const std::string& name, std::string_view bytes) {
  if (std::string problem = WindowsNameProblem(name); !problem.empty()) return problem;
  const std::wstring path = WideFromUtf8(InFolder(folder_, name));
  FileHandle existing = OpenForWriting(path);
  DWORD error = ERROR_SUCCESS;
  if (!existing.Valid()) {
    error = GetLastError();
    error = error == ERROR_FILE_NOT_FOUND ? SaveNewFile(path, bytes) : error;
  } else if (GetFileType(existing.Get()) != FILE_TYPE_DISK) {
    return kNotAFile;  // never written into a device, nor replaced
  } else if ((GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) {
    // As Windows refuses it to a plain create, administrators included (and Wine's as root).
    error = ERROR_ACCESS_DENIED;
  } else {
    error = SaveOverExistingFile(existing, path, bytes);
  }
  return error == ERROR_SUCCESS ? std::string() : WindowsReason(error);
}

std::unique_ptr<FileReading> WindowsFileStore::OpenFile(const std::string& name,
                                                        std::string& reason) {
  if (std::string problem = WindowsNameProblem(name); !problem.empty()) {
    reason = std::move(problem);
    return nullptr;
  }
  const std::wstring path = WideFromUtf8(InFolder(folder_, name));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = WindowsReason(GetLastError());
    return nullptr;
  }
  auto reading = std::make_unique<WindowsFileReading>(file);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    reason = kNotAFile;
    return nullptr;
  }
  return reading;
}

std::unique_ptr<FileStore> OpenFolderStore(std::string folder) {
  return std::make_unique<WindowsFolderStore>(std::move(folder));
}
