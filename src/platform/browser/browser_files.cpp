#include "platform/browser/browser_files.hpp"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// clang-format off
EM_ASYNC_JS(void, crisis_open_storage, (), {
  FS.mkdir("/saves");
  FS.mount(IDBFS, {}, "/saves");
  await Module.page.openStorage(FS, (populate) => new Promise((resolve) => {
    FS.syncfs(populate, (error) => resolve(error ? String(error) : ""));
  }));
});
// clang-format on

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

class BrowserFileReading final : public FileReading {
 public:
  explicit BrowserFileReading(std::FILE* file) : file_(file) {}
  ~BrowserFileReading() override { std::fclose(file_); }
  BrowserFileReading(const BrowserFileReading&) = delete;
  BrowserFileReading& operator=(const BrowserFileReading&) = delete;

  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    const std::size_t count = std::fread(into, 1, room, file_);
    if (count == 0 && std::ferror(file_) != 0) {
      error_ = errno;
      return -1;
    }
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string Reason() const override { return ::Reason(error_); }

 private:
  std::FILE* file_;
  int error_ = 0;
};

// Fills and closes the file; 0 or errno.
int FillAndClose(std::FILE* file, std::string_view bytes) {
  int error = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

std::string BrowserFileStore::WriteFile(const std::string& name, std::string_view bytes) {
  const std::string temporary = name + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return Reason(errno);
  int error = FillAndClose(file, bytes);
  if (error == 0 && std::rename(temporary.c_str(), name.c_str()) != 0) error = errno;
  if (error == 0) return "";
  std::remove(temporary.c_str());
  return Reason(error);
}

std::unique_ptr<FileReading> BrowserFileStore::OpenFile(const std::string& name,
                                                        std::string& reason) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) {
    reason = Reason(errno);
    return nullptr;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = Reason(EISDIR);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = "Not a regular file";
    return nullptr;
  }
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    reason = Reason(errno);
    return nullptr;
  }
  return std::make_unique<BrowserFileReading>(file);
}

void OpenSavedGames() {
  crisis_open_storage();
  chdir("/saves");
}
