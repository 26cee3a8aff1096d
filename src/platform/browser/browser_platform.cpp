#include "platform/browser/browser_platform.hpp"

#ifndef CRISIS_VERSION
#error "CRISIS_VERSION comes from the project's version in CMakeLists.txt"
#endif

Options BrowserPlatform::PageOptions() {
  Options options;
  if (PageHasReplay()) {
    options.Replay = "the page's recording";
    options.Fast = PageReplayFast();
  }
  return options;
}

ConsoleDevice* BrowserPlatform::OpenDevice(const Options& options) {
  if (options.Replay.empty()) return &device_;
  return &watched_.emplace(device_);
}

std::unique_ptr<FileReading> BrowserPlatform::OpenRecording(const std::string& /*path*/,
                                                            std::string& /*reason*/) {
  return PageReplayFile();
}

std::unique_ptr<FileStore> BrowserPlatform::FolderStore(const std::string& /*folder*/) {
  return nullptr;  // a replay on the page saves nowhere
}

std::unique_ptr<RecordingOutput> BrowserPlatform::RecordTo(const std::string& /*path*/) {
  return std::make_unique<PageRecording>();  // every game, for the page to offer
}

std::string BrowserPlatform::ProgramName() const {
  return "crisis " CRISIS_VERSION " (web page)";
}

void BrowserPlatform::RefuseReplay(const std::string& /*path*/, const std::string& problem) {
  TellThePage(
      {.What = ClosingWord::Kind::Problem, .Line = "This is no recording to replay: " + problem});
}

void BrowserPlatform::Tell(const ClosingWord& word, bool /*checked*/) {
  TellThePage(word);
}
