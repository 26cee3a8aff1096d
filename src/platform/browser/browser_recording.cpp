#include "platform/browser/browser_recording.hpp"

#include <emscripten.h>

#include <string>
#include <utility>

// The page's side; `Module.page` is the page object that started this run (page_contract.hpp).
// The bodies are JavaScript.
// clang-format off

EM_JS(void, crisis_record, (const char* text, int length), {
  Module.page.record(HEAPU8.slice(text, text + length));
});

EM_JS(int, crisis_replay_wanted, (), { return Module.page.replay ? 1 : 0; });

EM_JS(int, crisis_replay_fast, (), { return Module.page.replay && Module.page.replay.fast ? 1 : 0; });

EM_JS(int, crisis_plays_fast, (), { return Module.page.fast ? 1 : 0; });

EM_JS(int, crisis_plays_daily, (), { return Module.page.daily ? 1 : 0; });

EM_JS(void, crisis_names, (const char* first, int firstLength, const char* ship, int shipLength), {
  Module.page.names(HEAPU8.slice(first, first + firstLength), HEAPU8.slice(ship, ship + shipLength));
});

// Copies the recording's next bytes; 0 at its end.
EM_JS(int, crisis_replay_fill, (char* into, int room), {
  return Module.page.replay.fill(HEAPU8.subarray(into, into + room));
});

// Takes a key typed since the last wait, if there is one.
EM_JS(int, crisis_key_pressed, (), { return Module.page.keyPressed() ? 1 : 0; });

EM_JS(void, crisis_tell, (int summary, const char* text, int length), {
  Module.page.tell(summary !== 0, new TextDecoder().decode(HEAPU8.slice(text, text + length)));
});

// clang-format on

namespace {

class PageReplayReading final : public FileReading {
 public:
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    return crisis_replay_fill(into, static_cast<int>(room));
  }
  std::string Reason() const override { return "the page could not read it"; }
};

}  // namespace

void PageRecording::Write(std::string_view text) {
  crisis_record(text.data(), static_cast<int>(text.size()));
  watcher_.Follow();
}

bool PageHasReplay() {
  return crisis_replay_wanted() != 0;
}

bool PageReplayFast() {
  return crisis_replay_fast() != 0;
}

bool PagePlaysFast() {
  return crisis_plays_fast() != 0;
}

bool PagePlaysDaily() {
  return crisis_plays_daily() != 0;
}

std::unique_ptr<FileReading> PageReplayFile() {
  return std::make_unique<PageReplayReading>();
}

bool WatchedPage::KeyPressed() {
  return crisis_key_pressed() != 0;
}

KeyEvent WatchedPage::WaitForKey() {
  holding_ = true;
  return {};
}

void WatchedPage::Show(const Screen& screen) {
  if (!holding_) Device().Show(screen);
}

void WatchedPage::Wrote(OutputEvent event) {
  if (!holding_) Device().Wrote(event);
}

void PageWatcher::Follow() {
  if (state_ == nullptr) return;
  std::string names =
      std::to_string(state_->FirstName.size()) + ":" + state_->FirstName + state_->ShipName;
  if (names == told_) return;
  told_ = std::move(names);
  crisis_names(state_->FirstName.data(), static_cast<int>(state_->FirstName.size()),
               state_->ShipName.data(), static_cast<int>(state_->ShipName.size()));
}

void TellThePage(const ClosingWord& word) {
  crisis_tell(word.What == ClosingWord::Kind::Summary ? 1 : 0, word.Line.data(),
              static_cast<int>(word.Line.size()));
}
