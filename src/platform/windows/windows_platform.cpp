#include "platform/windows/windows_platform.hpp"

#include <cstdio>

#include "platform/windows/console_device.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/plain_port.hpp"
#include "platform/windows/waveout_speaker.hpp"
#include "platform/windows/windows_file_store.hpp"
#include "platform/windows/windows_kept_games.hpp"
#include "platform/windows/windows_names.hpp"
#include "platform/windows/windows_recording_file.hpp"
#include "program/native_platform.hpp"

namespace {

class WindowsPlatform final : public NativePlatform {
 public:
  // Windows has no manual pages: the zip brings the guide and a README beside crisis.exe.
  WindowsPlatform() : NativePlatform("how-to-play.txt and README.txt, beside crisis.exe") {
    windows_control::SayBeforeEnding(&NativePlatform::SayClosingWords);
  }

  ConsoleDevice* OpenDevice(const Options& options) override {
    // A run without tones opens no sound device: none of its libraries loads.
    const auto speaker = [&options]() -> std::unique_ptr<Speaker> {
      return options.Fast ? nullptr : OpenWaveOutSpeaker();
    };
    if (options.Plain) {
      device_ = OpenPlainText(speaker());
    } else {
      if (ConsolePresent()) device_ = OpenConsole(speaker());
      if (!device_) {
        std::fputs("crisis needs a console; crisis --plain plays without one.\n", stderr);
      }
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
  // A recording is named by a path; the saves of the game are names in a folder.
  std::unique_ptr<FileReading> ReadRecording(const std::string& path,
                                             std::string& reason) override {
    const PathParts where = SplitPath(path);
    WindowsFileStore folder(where.Folder);
    return folder.OpenFile(where.Name, reason);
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
  WindowsFileStore files_;
  std::unique_ptr<ConsoleDevice> device_;
};

}  // namespace

std::unique_ptr<Platform> OpenWindowsPlatform() {
  return std::make_unique<WindowsPlatform>();
}
