#include "platform/windows/windows_platform.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/null/null_device.hpp"
#include "platform/windows/console_device.hpp"
#include "platform/windows/plain_port.hpp"
#include "platform/windows/waveout_speaker.hpp"
#include "platform/windows/windows_names.hpp"
#include "platform/windows/windows_recording_file.hpp"
#include "program/closing_words.hpp"

WindowsPlatform::WindowsPlatform() {
  std::atexit(SayClosingWords);
}

ConsoleDevice* WindowsPlatform::OpenDevice(const Options& options) {
  if (options.Check) {
    device_ = std::make_unique<NullDevice>();
  } else if (options.Plain) {
    device_ = OpenPlainText(OpenWaveOutSpeaker());
  } else {
    if (WindowsConsoleDevice::ConsolePresent())
      device_ = WindowsConsoleDevice::Open(OpenWaveOutSpeaker());
    if (!device_) std::fputs("crisis needs a console; crisis --plain plays without one.\n", stderr);
  }
  return device_.get();
}

std::unique_ptr<FileReading> WindowsPlatform::OpenRecording(const std::string& path,
                                                            std::string& reason) {
  const PathParts where = SplitPath(path);
  WindowsFileStore folder(where.Folder);
  return folder.OpenFile(where.Name, reason);
}

std::unique_ptr<FileStore> WindowsPlatform::FolderStore(const std::string& folder) {
  return std::make_unique<WindowsFileStore>(folder);
}

std::unique_ptr<RecordingOutput> WindowsPlatform::RecordTo(const std::string& path) {
  if (path.empty()) return nullptr;
  return std::make_unique<WindowsRecordingFile>(path);
}

std::string WindowsPlatform::ProgramName() const {
  return ProgramVersion();
}

void WindowsPlatform::RefuseReplay(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot be replayed: %s\n", path.c_str(), problem.c_str());
}

void WindowsPlatform::Tell(const ClosingWord& word, bool checked) {
  KeepClosingWord(word, checked);
}
