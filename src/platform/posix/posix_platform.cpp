#include "platform/posix/posix_platform.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/disk_file_store.hpp"
#include "platform/posix/kept_games_folder.hpp"
#include "platform/posix/open_speaker.hpp"
#include "platform/posix/plain_port.hpp"
#include "platform/posix/recording_file.hpp"
#include "platform/posix/refusal.hpp"
#include "platform/posix/signals.hpp"
#include "platform/posix/terminal_device.hpp"
#include "program/native_platform.hpp"

namespace {

// Whether a path reads the same to a shell as on the screen: no quoting needed.
bool ShellPlain(std::string_view path) {
  return std::all_of(path.begin(), path.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::string_view("/._+-,:@~").find(c) != std::string_view::npos;
  });
}

// Where the manual is: the page beside the program where it was built or unpacked
// (build/release/crisis.6.gz), which `man -l` reads, or else the installed page. A path that
// would need quoting, or holds what a terminal would take for a control, is not shown.
std::string ManualPlace() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length > 0) {
    std::string page(path.data(), static_cast<std::size_t>(length));
    page.erase(page.rfind('/') + 1);
    page += "crisis.6.gz";
    if (ShellPlain(page) && access(page.c_str(), R_OK) == 0) return "man -l " + page;
  }
  return "man 6 crisis";
}

class PosixPlatform final : public NativePlatform {
 public:
  PosixPlatform() : NativePlatform(ManualPlace()) {
    posix_signals::SayBeforeDying(&NativePlatform::SayClosingWords);
  }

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

  std::unique_ptr<FileStore> FolderStore(const std::string& folder) override {
    return OpenFolderStore(folder);
  }

  std::string RecordingProblem(const std::string& path) override {
    return RecordingFileProblem(path);
  }

 protected:
  std::unique_ptr<FileReading> ReadRecording(const std::string& path,
                                             std::string& reason) override {
    return files_.OpenFile(path, reason);
  }

  std::unique_ptr<RecordingOutput> WriteRecording(const std::string& path) override {
    return OpenRecordingFile(path);
  }

  std::unique_ptr<RecordingOutput> WriteKeptGame(const UtcTime& begun, std::uint64_t seed,
                                                 std::string& place) override {
    std::string reason;
    const std::string folder = KeptGamesFolder(reason);
    if (folder.empty()) return UnwrittenRecording(reason);
    return OpenKeptGame(folder, begun, seed, place);
  }

 private:
  DiskFileStore files_;
  std::unique_ptr<ConsoleDevice> device_;
};

}  // namespace

std::unique_ptr<Platform> OpenPosixPlatform() {
  return std::make_unique<PosixPlatform>();
}
