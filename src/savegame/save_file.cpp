#include "savegame/save_file.hpp"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int kTemporaryNameAttempts = 100;

// Closes the file however the reading ends: a run may end inside it, by unwinding.
struct FileDescriptor {
  explicit FileDescriptor(int fd) : Fd(fd) {}
  ~FileDescriptor() {
    if (Fd >= 0) close(Fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Fd;
};

// Creates a new file beside `path` that nothing else uses; -1 with errno set when none can be made.
int CreateTemporaryFile(const std::string& path, std::string& temporaryPath) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporaryPath = path + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    const int fd =
        open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// 0 when every byte was written, else errno. A file-size limit gives EFBIG here: the game
// ignores SIGXFSZ.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;  // no progress: never spin
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Fills and closes the temporary file; 0 or errno.
int FillTemporaryFile(int fd, std::string_view bytes) {
  int error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the rename itself durable. The save is in place already, so a failure here is no
// failure of the save.
void FlushFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

LoadedFile UnreadableFile(std::string reason) {
  LoadedFile loaded;
  loaded.Outcome.What = ReadOutcome::Result::Unreadable;
  loaded.Reason = std::move(reason);
  return loaded;
}

}  // namespace

std::string SystemReason(int error) {
  static const locale_t plainLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (plainLocale == nullptr) return "error " + std::to_string(error);
  return strerror_l(error, plainLocale);
}

std::string WriteSaveFile(const std::string& path, std::string_view bytes) {
  std::string temporaryPath;
  const int fd = CreateTemporaryFile(path, temporaryPath);
  if (fd < 0) return SystemReason(errno);
  int error = FillTemporaryFile(fd, bytes);
  if (error == 0 && rename(temporaryPath.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporaryPath.c_str());
    return SystemReason(error);
  }
  FlushFolder(path);
  return {};
}

LoadedFile ReadSaveFileAt(const std::string& path, const std::function<void()>& betweenReads) {
  // O_NONBLOCK: opening a FIFO without a writer, or a device, must not wait.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Fd < 0) return UnreadableFile(SystemReason(errno));
  struct stat status {};
  if (fstat(file.Fd, &status) != 0) return UnreadableFile(SystemReason(errno));
  if (S_ISDIR(status.st_mode)) return UnreadableFile(SystemReason(EISDIR));
  if (!S_ISREG(status.st_mode)) return UnreadableFile("Not a regular file");
  const ByteFill fill = [&](char* into, std::size_t room) -> std::ptrdiff_t {
    for (;;) {
      betweenReads();
      const ssize_t count = read(file.Fd, into, room);
      if (count >= 0 || errno != EINTR) return count;
    }
  };
  LoadedFile loaded;
  loaded.Outcome = ReadSaveFile(fill);
  if (loaded.Outcome.What == ReadOutcome::Result::Unreadable) {
    loaded.Reason = SystemReason(loaded.Outcome.Error);
  }
  return loaded;
}
