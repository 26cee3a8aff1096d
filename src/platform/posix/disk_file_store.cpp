#include "platform/posix/disk_file_store.hpp"

#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/signals.hpp"

namespace {

constexpr int kTemporaryNameAttempts = 100;
// How often a rewrite in place looks whether another game's save of the same file is done.
constexpr int kLockPollMs = 10;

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
int CreateTemporaryFile(const std::string& path, mode_t mode, std::string& temporaryPath) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporaryPath = path + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    const int fd =
        open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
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

// Fills and flushes an open file; 0 or errno.
int FillAndFlush(int fd, std::string_view bytes) {
  int error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  return error;
}

// Fills, flushes and closes the file; 0 or errno.
int FillAndClose(int fd, std::string_view bytes) {
  int error = FillAndFlush(fd, bytes);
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

// The path of the file that `path` names once every symbolic link on its last part is
// followed; a link names its target from the link's own folder. 0, or ELOOP.
int FollowLinks(const std::string& path, std::string& target) {
  constexpr int kMostLinks = 40;  // as the system's own lookup allows
  target = path;
  for (int link = 0; link < kMostLinks; ++link) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
    std::array<char, 4096> text{};
    const ssize_t length = readlink(target.c_str(), text.data(), text.size());
    if (length <= 0) return length < 0 ? errno : ENOENT;
    if (static_cast<std::size_t>(length) == text.size()) return ENAMETOOLONG;
    const std::string linkText(text.data(), static_cast<std::size_t>(length));
    const std::size_t slash = target.rfind('/');
    if (linkText.front() == '/' || slash == std::string::npos) {
      target = linkText;
    } else {
      target.resize(slash + 1);
      target += linkText;
    }
  }
  return ELOOP;
}

// A temporary file beside `path`, filled, flushed and renamed over it; the temporary file is
// gone whatever happens. `prepare` readies the new file first (its owner and mode); 0 or errno.
template <typename Prepare>
int ReplaceCarefully(const std::string& path, std::string_view bytes, mode_t mode,
                     Prepare prepare) {
  std::string temporaryPath;
  const int fd = CreateTemporaryFile(path, mode, temporaryPath);
  if (fd < 0) return errno;
  int error = prepare(fd);
  if (error == 0) {
    error = FillAndClose(fd, bytes);
  } else {
    close(fd);
  }
  if (error == 0 && rename(temporaryPath.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporaryPath.c_str());
    return error;
  }
  FlushFolder(path);
  return 0;
}

// Takes the file's lock for a rewrite in place, so that two games saving it at once leave one
// whole version (flock: each open of the file locks on its own, between processes and threads
// alike). Waits while another save holds it, at most `waitMs`, and no longer once a signal
// has come that ends the game; 0 or errno, EWOULDBLOCK when another still holds it (nothing
// else in a save gives that). The lock goes when the file is closed.
int LockForRewrite(int fd, int waitMs) {
  for (int waited = 0;; waited += kLockPollMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return 0;  // cannot lock here
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (waited >= waitMs) return EWOULDBLOCK;
    if (posix_signals::EndingPending()) return EINTR;
    const timespec pause{0, kLockPollMs * 1'000'000L};
    nanosleep(&pause, nullptr);
  }
}

// Writes every byte from the file's start; 0 or errno, and `written` how many went.
int WriteAllFromStart(int fd, std::string_view bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t count =
        pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return EIO;  // no progress: never spin
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

// The file's first `length` bytes; 0 or errno. A file open for writing only gives none (EBADF).
int ReadStart(int fd, std::size_t length, std::string& bytes) {
  bytes.resize(length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = pread(fd, bytes.data() + done, length - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) break;  // shorter than it was a moment ago
    done += static_cast<std::size_t>(count);
  }
  bytes.resize(done);
  return 0;
}

// Room for a longer file, reserved before any old byte changes: a full disk or a file-size
// limit then refuses the save with the file as it was; 0 or errno.
int MakeRoom(int fd, off_t oldLength, std::size_t newLength) {
  const auto length = static_cast<off_t>(newLength);
  if (length <= oldLength) return 0;
  const int error = posix_fallocate(fd, oldLength, length - oldLength);
  struct stat now {};
  if (error != 0 && fstat(fd, &now) == 0 && now.st_size != oldLength) {
    const int ignored = ftruncate(fd, oldLength);  // what a failed reservation added
    (void)ignored;
  }
  return error;
}

// What a plain create-or-truncate does, still flushed to disk, under the file's lock. Room is
// made first, and a write that fails after all (a file-size limit below the old length, a
// failing disk) puts back the old bytes it covered, so a save that reports failure leaves the
// file as it was; 0 or errno.
int RewriteInPlace(int fd, bool readable, std::string_view bytes, int lockWaitMs) {
  if (const int error = LockForRewrite(fd, lockWaitMs); error != 0) return error;
  struct stat old {};
  if (fstat(fd, &old) != 0) return errno;
  std::string oldStart;
  if (readable) {
    const std::size_t covered = std::min(static_cast<std::size_t>(old.st_size), bytes.size());
    if (const int error = ReadStart(fd, covered, oldStart); error != 0) return error;
  }
  if (const int error = MakeRoom(fd, old.st_size, bytes.size()); error != 0) return error;
  std::size_t written = 0;
  int error = WriteAllFromStart(fd, bytes, written);
  if (error == 0 && fsync(fd) != 0) error = errno;
  const auto length = static_cast<off_t>(bytes.size());
  if (error == 0 && length < old.st_size && ftruncate(fd, length) != 0) error = errno;
  if (error != 0) {
    std::size_t ignored = 0;
    WriteAllFromStart(fd, std::string_view(oldStart).substr(0, written), ignored);
    const int cut = ftruncate(fd, old.st_size);
    (void)cut;
    fsync(fd);
    return error;
  }
  fsync(fd);  // the cut's own flush: the new bytes are on disk already, so it fails no save
  return 0;
}

// The new file takes the old one's owner and group where the process may give them (root
// may; a player may give a group of theirs), then its permission bits; 0 or errno.
int TakeOverOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)ignored;  // the player's own group, then
  }
  return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Whether a temporary file failed for want of rights in the folder, where a rewrite in place
// still works; any other failure (a full disk) leaves the old file alone.
bool FolderTakesNoNewFile(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG ||
         error == EEXIST;
}

// A save over a regular file that exists: the player must be allowed to write the file itself,
// as a plain open checks (root may write anything); the folder's rights never replace it.
// Read too, when the player may, so that a failed rewrite in place can put the old bytes back.
int SaveOverExistingFile(const std::string& path, const struct stat& old, std::string_view bytes,
                         int lockWaitMs) {
  bool readable = true;
  int opened = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (opened < 0 && errno == EACCES) {
    readable = false;
    opened = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  const FileDescriptor file(opened);
  if (file.Fd < 0) return errno;
  // Its other names must show the new save too.
  if (old.st_nlink > 1) return RewriteInPlace(file.Fd, readable, bytes, lockWaitMs);
  const int error =
      ReplaceCarefully(path, bytes, 0600, [&old](int fd) { return TakeOverOwnerAndMode(fd, old); });
  if (FolderTakesNoNewFile(error)) return RewriteInPlace(file.Fd, readable, bytes, lockWaitMs);
  return error;
}

// A save to a name that holds no file yet; 0 or errno.
int SaveNewFile(const std::string& path, std::string_view bytes) {
  const int error = ReplaceCarefully(path, bytes, 0666, [](int) { return 0; });
  if (!FolderTakesNoNewFile(error)) return error;
  // There is nothing to damage: a plain create says whether the name can be made at all.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  return FillAndClose(fd, bytes);
}

// An open file read through read(2).
class PosixFileReading final : public FileReading {
 public:
  explicit PosixFileReading(int fd) : file_(fd) {}
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    const ssize_t count = read(file_.Fd, into, room);
    if (count >= 0) return count;
    if (errno == EINTR) return Interrupted;
    error_ = errno;
    return -1;
  }
  std::string Reason() const override { return SystemReason(error_); }

 private:
  FileDescriptor file_;
  int error_ = 0;
};

// The reading of an open file, closed with it, when it is a regular file; a folder, a FIFO or a
// device is refused with the reason.
std::unique_ptr<FileReading> RegularFileReading(int fd, std::string& reason) {
  auto reading = std::make_unique<PosixFileReading>(fd);
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    reason = SystemReason(errno);
  } else if (S_ISDIR(status.st_mode)) {
    reason = SystemReason(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    reason = "Not a regular file";
  } else {
    return reading;
  }
  return nullptr;
}

constexpr const char* kSymbolicLink = "It is a symbolic link, which a replay never follows";
constexpr const char* kOtherLinks = "It has other hard links, which a replay never writes through";

// The folder, open for names relative to it; -1 with errno set.
int OpenFolder(const std::string& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether the name names a file in the folder itself, not one in another folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Why the folder's entry `status` is not to be replaced by a save, or nothing.
const char* RefusalOf(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return kSymbolicLink;
  if (S_ISDIR(status.st_mode)) return "Is a directory";
  if (!S_ISREG(status.st_mode)) return "Not a regular file";
  if (status.st_nlink > 1) return kOtherLinks;
  return nullptr;
}

// A new file in the folder, filled, flushed and renamed over `name`, with the permission bits
// of the file it replaces, if any; the temporary file is gone whatever happens. 0 or errno.
int ReplaceInFolder(int folder, const std::string& name, std::string_view bytes,
                    const struct stat* old) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temporary = name + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    fd = openat(folder, temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  int error = old == nullptr || fchmod(fd, old->st_mode & 07777) == 0 ? 0 : errno;
  if (error == 0) {
    error = FillAndClose(fd, bytes);
  } else {
    close(fd);
  }
  if (error == 0 && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) error = errno;
  if (error != 0) {
    unlinkat(folder, temporary.c_str(), 0);
    return error;
  }
  fsync(folder);
  return 0;
}

class DiskFolderStore final : public FileStore {
 public:
  // The folder's path; a link on the path itself is the player's to name, and is followed.
  explicit DiskFolderStore(std::string folder) : folder_(std::move(folder)) {}
  std::string WriteFile(const std::string& name, std::string_view bytes) override;
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override;

 private:
  std::string folder_;
};

}  // namespace

std::string DiskFolderStore::WriteFile(const std::string& name, std::string_view bytes) {
  if (!IsPlainName(name)) return "Not a name in the folder";
  const FileDescriptor folder(OpenFolder(folder_));
  if (folder.Fd < 0) return SystemReason(errno);
  struct stat old {};
  const bool exists = fstatat(folder.Fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return SystemReason(errno);
  if (const char* refusal = exists ? RefusalOf(old) : nullptr) return refusal;
  const int error = ReplaceInFolder(folder.Fd, name, bytes, exists ? &old : nullptr);
  return error == 0 ? std::string() : SystemReason(error);
}

std::unique_ptr<FileReading> DiskFolderStore::OpenFile(const std::string& name,
                                                       std::string& reason) {
  if (!IsPlainName(name)) {
    reason = "Not a name in the folder";
    return nullptr;
  }
  const FileDescriptor folder(OpenFolder(folder_));
  if (folder.Fd < 0) {
    reason = SystemReason(errno);
    return nullptr;
  }
  const int fd =
      openat(folder.Fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = errno == ELOOP ? kSymbolicLink : SystemReason(errno);
    return nullptr;
  }
  return RegularFileReading(fd, reason);
}

std::string SystemReason(int error) {
  static const locale_t plainLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (plainLocale == nullptr) return "error " + std::to_string(error);
  return strerror_l(error, plainLocale);
}

std::string DiskFileStore::WriteFile(const std::string& path, std::string_view bytes) {
  std::string target;
  if (const int error = FollowLinks(path, target); error != 0) return SystemReason(error);
  struct stat old {};
  int error = 0;
  if (stat(target.c_str(), &old) != 0) {
    error = errno == ENOENT ? SaveNewFile(target, bytes) : errno;
  } else if (S_ISDIR(old.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(old.st_mode)) {
    return "Not a regular file";  // never written into a FIFO or a device, nor replaced
  } else {
    error = SaveOverExistingFile(target, old, bytes, static_cast<int>(lockWait_.count()));
  }
  if (error == EWOULDBLOCK) return "Another program is using the file";  // holds its lock
  return error == 0 ? std::string() : SystemReason(error);
}

std::unique_ptr<FileReading> DiskFileStore::OpenFile(const std::string& path, std::string& reason) {
  // O_NONBLOCK: opening a FIFO without a writer, or a device, must not wait.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = SystemReason(errno);
    return nullptr;
  }
  return RegularFileReading(fd, reason);
}

std::unique_ptr<FileStore> OpenFolderStore(std::string folder) {
  return std::make_unique<DiskFolderStore>(std::move(folder));
}
