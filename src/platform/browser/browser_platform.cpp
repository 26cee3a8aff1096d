#include "platform/browser/browser_platform.hpp"

#include <optional>

#include "platform/browser/browser_device.hpp"
#include "platform/browser/browser_files.hpp"
#include "platform/browser/browser_recording.hpp"

#ifndef CRISIS_VERSION
#error "CRISIS_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

// What stand for the recording the player opened and the one the page keeps, which have no
// path.
constexpr const char* kOpenedRecording = "the recording opened";
constexpr const char* kPageRecording = "the page's recording";

class BrowserPlatform final : public Platform {
 public:
  ConsoleDevice* OpenDevice(const Options& options) override {
    if (options.Replay.empty()) return &device_;
    return &watched_.emplace(device_);
  }

  FileStore& Files() override { return files_; }

  std::unique_ptr<FileReading> OpenRecording(const std::string& /*path*/,
                                             std::string& /*reason*/) override {
    return PageReplayFile();
  }

  // A replay on the page saves nowhere.
  std::unique_ptr<FileStore> FolderStore(const std::string& /*folder*/) override { return nullptr; }

  std::unique_ptr<RecordingOutput> RecordTo(const std::string& /*path*/) override {
    return std::make_unique<PageRecording>(watcher_);
  }

  // The page keeps every game's recording itself, in the browser's storage.
  std::unique_ptr<RecordingOutput> KeepGame(const UtcTime& /*begun*/,
                                            std::uint64_t /*seed*/) override {
    return nullptr;
  }

  // The page lists every game played or replayed by its names.
  GameObserver* Watcher() override { return &watcher_; }

  std::string ProgramName() const override { return "crisis " CRISIS_VERSION " (web page)"; }
  std::string Guide() const override { return "linked on this page"; }

  void RefuseReplay(const std::string& /*path*/, const std::string& problem) override {
    TellThePage(
        {.What = ClosingWord::Kind::Problem, .Line = "This is no recording to replay: " + problem});
    device_.EndRun(1);
  }

  void Tell(const ClosingWord& word, bool /*checked*/) override { TellThePage(word); }

 private:
  BrowserDevice device_;
  std::optional<WatchedPage> watched_;
  BrowserFileStore files_;
  PageWatcher watcher_;
};

}  // namespace

Options PageOptions() {
  Options options;
  if (PageHasReplay()) {
    options.Replay = kOpenedRecording;
    options.Fast = PageReplayFast();
  } else {
    options.Record = kPageRecording;  // every game, for the page to offer
    options.Fast = PagePlaysFast();
    options.Daily = PagePlaysDaily();
  }
  return options;
}

std::unique_ptr<Platform> OpenBrowserPlatform() {
  return std::make_unique<BrowserPlatform>();
}
