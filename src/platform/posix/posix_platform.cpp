#include "platform/posix/posix_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/null/null_device.hpp"
#include "platform/posix/open_speaker.hpp"
#include "platform/posix/plain_port.hpp"
#include "platform/posix/recording_file.hpp"
#include "platform/posix/refusal.hpp"
#include "platform/posix/terminal_device.hpp"
#include "program/closing_words.hpp"

namespace {

// The store's files in a folder of it: where a replay's saves go when the player names one.
class FilesInFolder final : public FileStore {
 public:
  FilesInFolder(FileStore& files, std::string folder) : files_(files), folder_(std::move(folder)) {}
  std::string WriteFile(const std::string& name, std::string_view bytes) override {
    return files_.WriteFile(folder_ + "/" + name, bytes);
  }
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override {
    return files_.OpenFile(folder_ + "/" + name, reason);
  }

 private:
  FileStore& files_;
  std::string folder_;
};

}  // namespace

PosixPlatform::PosixPlatform() {
  std::atexit(SayClosingWords);
}

ConsoleDevice* PosixPlatform::OpenDevice(const Options& options) {
  if (options.Check) {
    device_ = std::make_unique<NullDevice>();
  } else if (options.Plain) {
    device_ = OpenPlainText(OpenSpeaker());
  } else {
    device_ = TerminalDevice::Open(OpenSpeaker());
    if (!device_) std::fputs(TerminalRefusal().c_str(), stderr);
  }
  return device_.get();
}

std::unique_ptr<FileReading> PosixPlatform::OpenRecording(const std::string& path,
                                                          std::string& reason) {
  return files_.OpenFile(path, reason);
}

std::unique_ptr<FileStore> PosixPlatform::FolderStore(const std::string& folder) {
  return std::make_unique<FilesInFolder>(files_, folder);
}

std::unique_ptr<RecordingOutput> PosixPlatform::RecordTo(const std::string& path) {
  if (path.empty()) return nullptr;
  return std::make_unique<RecordingFile>(path);
}

std::string PosixPlatform::ProgramName() const {
  return ProgramVersion();
}

void PosixPlatform::RefuseReplay(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot be replayed: %s\n", path.c_str(), problem.c_str());
}

void PosixPlatform::Tell(const ClosingWord& word, bool checked) {
  KeepClosingWord(word, checked);
}
