#include "platform/posix/kept_games_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/posix/disk_file_store.hpp"
#include "platform/posix/recording_file.hpp"
#include "program/kept_games.hpp"

namespace {

// Names tried when the game's own is taken: two games begun in one second with one seed, or
// a link or a file put in its place.
constexpr int kNameAttempts = 100;

std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// Makes the folder and every folder above it that is missing, each with 0700. 0 or errno.
int MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string above = folder.substr(0, slash);
    if (mkdir(above.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

// The names of the folder's entries.
std::vector<std::string> EntriesOf(int folder) {
  std::vector<std::string> names;
  const int listing = dup(folder);
  DIR* entries = listing < 0 ? nullptr : fdopendir(listing);
  if (entries == nullptr) {
    if (listing >= 0) close(listing);
    return names;
  }
  while (const dirent* entry = readdir(entries)) names.emplace_back(entry->d_name);
  closedir(entries);
  return names;
}

// The game's file, made anew in the folder: its descriptor, or -1 with errno set.
int CreateGameFile(int folder, const UtcTime& begun, std::uint64_t seed, std::string& name) {
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    name = KeptGameName(begun, seed, attempt);
    const int fd = openat(folder, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string KeptGamesFolder(std::string& reason) {
  std::string state = AbsoluteVariable("XDG_STATE_HOME");
  if (state.empty()) {
    const std::string home = AbsoluteVariable("HOME");
    if (home.empty()) {
      reason = "HOME names no folder, so there is no state folder to keep games in";
      return {};
    }
    state = home + "/.local/state";
  }
  while (state.size() > 1 && state.back() == '/') state.pop_back();
  return state + "/crisis/games";
}

std::unique_ptr<RecordingOutput> OpenKeptGame(const std::string& folder, const UtcTime& begun,
                                              std::uint64_t seed, std::string& place) {
  if (const int error = MakeFolders(folder); error != 0) {
    return UnwrittenRecording("the games folder " + folder +
                              " could not be made: " + SystemReason(error));
  }
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    return UnwrittenRecording("the games folder " + folder +
                              " could not be opened: " + SystemReason(errno));
  }
  std::string name;
  const int fd = CreateGameFile(folderFd, begun, seed, name);
  if (fd < 0) {
    const int error = errno;
    close(folderFd);
    return UnwrittenRecording("the game's file could not be made in " + folder + ": " +
                              SystemReason(error));
  }
  for (const std::string& old : KeptGamesBeyond(EntriesOf(folderFd), name)) {
    unlinkat(folderFd, old.c_str(), 0);  // a link goes, never what it names
  }
  close(folderFd);
  place = folder + "/" + name;
  return RecordingToDescriptor(fd);
}
