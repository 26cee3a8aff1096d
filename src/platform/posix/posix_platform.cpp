#include "platform/posix/posix_platform.hpp"

#include <cstdio>
#include <utility>

#include "platform/posix/disk_file_store.hpp"
#include "platform/posix/open_speaker.hpp"
#include "platform/posix/plain_port.hpp"
#include "platform/posix/recording_file.hpp"
#include "platform/posix/refusal.hpp"
#include "platform/posix/terminal_device.hpp"
#include "program/native_platform.hpp"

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

class PosixPlatform final : public NativePlatform {
 public:
  ConsoleDevice* OpenDevice(const Options& options) override {
    // A run without tones opens no sound device: none of its libraries loads.
    const auto speaker = [&options]() -> std::unique_ptr<Speaker> {
      return options.Fast ? nullptr : OpenSpeaker();
    };
    if (options.Plain) {
      device_ = OpenPlainText(speaker());
    } else {
      device_ = OpenTerminal(speaker());
      if (!device_) std::fputs(TerminalRefusal().c_str(), stderr);
    }
    return device_.get();
  }

  FileStore& Files() override { return files_; }

  std::unique_ptr<FileReading> OpenRecording(const std::string& path,
                                             std::string& reason) override {
    return files_.OpenFile(path, reason);
  }

  std::unique_ptr<FileStore> FolderStore(const std::string& folder) override {
    return std::make_unique<FilesInFolder>(files_, folder);
  }

  std::unique_ptr<RecordingOutput> RecordTo(const std::string& path) override {
    if (path.empty()) return nullptr;
    return OpenRecordingFile(path);
  }

 private:
  DiskFileStore files_;
  std::unique_ptr<ConsoleDevice> device_;
};

}  // namespace

std::unique_ptr<Platform> OpenPosixPlatform() {
  return std::make_unique<PosixPlatform>();
}
