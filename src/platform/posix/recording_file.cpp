#include "platform/posix/recording_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/disk_file_store.hpp"

namespace {

class RecordingFile final : public RecordingOutput {
 public:
  explicit RecordingFile(const std::string& path);
  // A file opened already, or the reason there is none.
  RecordingFile(int fd, std::string failure) : fd_(fd), failure_(std::move(failure)) {}
  ~RecordingFile() override;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  void Write(std::string_view text) override;
  std::string Failure() const override { return failure_; }

 private:
  void Fail(std::string reason);

  int fd_ = -1;
  std::string failure_;
};

}  // namespace

RecordingFile::RecordingFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for its reader.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    failure_ = SystemReason(errno);
    return;
  }
  struct stat status {};
  int error = fstat(fd_, &status) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(status.st_mode)) {
    Fail("Not a regular file");
    return;
  }
  // Truncation waits until the file is known to be regular; without it, a longer old recording
  // would leave its tail.
  if (error == 0 && ftruncate(fd_, 0) != 0) error = errno;
  if (error != 0) Fail(SystemReason(error));
}

RecordingFile::~RecordingFile() {
  if (fd_ >= 0) close(fd_);
}

void RecordingFile::Fail(std::string reason) {
  failure_ = std::move(reason);
  close(fd_);
  fd_ = -1;
}

void RecordingFile::Write(std::string_view text) {
  while (fd_ >= 0 && !text.empty()) {
    const ssize_t written = write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A file-size limit gives EFBIG here: the game ignores SIGXFSZ.
      Fail(SystemReason(written < 0 ? errno : EIO));
      return;
    }
    // A short write of 3 out of 10 bytes leaves 7 for the next pass.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::unique_ptr<RecordingOutput> OpenRecordingFile(const std::string& path) {
  return std::make_unique<RecordingFile>(path);
}

std::unique_ptr<RecordingOutput> RecordingToDescriptor(int fd) {
  return std::make_unique<RecordingFile>(fd, std::string());
}

std::unique_ptr<RecordingOutput> UnwrittenRecording(std::string reason) {
  return std::make_unique<RecordingFile>(-1, std::move(reason));
}

std::string RecordingFileProblem(const std::string& path) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) return {};  // a new file is no other file
  for (const int output : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open {};
    if (fstat(output, &open) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino) {
      return output == STDOUT_FILENO ? "it is the program's output" : "it is where its errors go";
    }
  }
  return {};
}
