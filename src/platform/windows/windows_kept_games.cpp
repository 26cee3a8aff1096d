#include "platform/windows/windows_kept_games.hpp"

#include <windows.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/windows/system_reason.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_names.hpp"
#include "platform/windows/windows_recording_file.hpp"
#include "program/kept_games.hpp"

namespace {

// Names tried when the game's own is taken: two games begun in one second with one seed, or
// a link or a file put in its place.
constexpr int kNameAttempts = 100;

// The folder made where it is missing: ERROR_SUCCESS or the error.
DWORD MakeFolder(const std::string& folder) {
  if (CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr) != 0) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS ? ERROR_SUCCESS : error;
}

// The names of the folder's files (not its folders).
std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideFromUtf8(InFolder(folder, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names.push_back(Utf8FromWide(found.cFileName));
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  return names;
}

// The game's file, made anew in the folder, its reparse point (a link) never followed.
HANDLE CreateGameFile(const std::string& folder, const UtcTime& begun, std::uint64_t seed,
                      std::string& name) {
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    name = KeptGameName(begun, seed, attempt);
    HANDLE file = CreateFileW(WideFromUtf8(InFolder(folder, name)).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

std::string KeptGamesFolder(std::string& reason) {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') {
    reason = "LOCALAPPDATA is not set, so there is no folder to keep games in";
    return {};
  }
  return InFolder(InFolder(Utf8FromWide(local), "crisis"), "games");
}

std::unique_ptr<RecordingOutput> OpenKeptGame(const std::string& folder, const UtcTime& begun,
                                              std::uint64_t seed, std::string& place) {
  const PathParts parts = SplitPath(folder);
  for (const std::string& made : {parts.Folder, folder}) {
    if (const DWORD error = MakeFolder(made); error != ERROR_SUCCESS) {
      return UnwrittenRecording("the games folder " + folder +
                                " could not be made: " + WindowsReason(error));
    }
  }
  std::string name;
  HANDLE file = CreateGameFile(folder, begun, seed, name);
  if (file == INVALID_HANDLE_VALUE) {
    return UnwrittenRecording("the game's file could not be made in " + folder + ": " +
                              WindowsReason(GetLastError()));
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return UnwrittenRecording("the games folder " + folder + " is not on a disk");
  }
  for (const std::string& old : KeptGamesBeyond(FilesOf(folder), name)) {
    DeleteFileW(WideFromUtf8(InFolder(folder, old)).c_str());  // a link goes, never its file
  }
  place = InFolder(folder, name);
  return RecordingToHandle(file);
}
