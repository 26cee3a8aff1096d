#pragma once
// The page's recordings: every game is recorded into the page's memory, which offers it for
// download; a recording the player opens on the page is read from there and replayed, the page
// watching (a key stops the replay; the run ends on the recording's last screen, which the page
// keeps under the replay's closing word).

#include <memory>
#include <string>
#include <string_view>

#include "game/file_store.hpp"
#include "game/game.hpp"
#include "recording/closing_word.hpp"
#include "recording/forwarding_device.hpp"
#include "recording/recording_writer.hpp"

// Tells the page the names of the game played or replayed, for its list of games, as they
// come: whenever the recording grows (a key at a time), at every turn and at the end.
class PageWatcher final : public GameObserver {
 public:
  void GameBegins(const GameState& state) override { state_ = &state; }
  void TurnBegins(const GameState& /*state*/) override { Follow(); }
  void GameEnds(const GameState& /*state*/) override { Follow(); }
  // Tells the names where they have changed since they were last told.
  void Follow();

 private:
  const GameState* state_ = nullptr;
  std::string told_;  // the names told last, the first's length before them
};

// The recording of this run, handed to the page as it is written; the game's names follow it.
class PageRecording final : public RecordingOutput {
 public:
  explicit PageRecording(PageWatcher& watcher) : watcher_(watcher) {}
  void Write(std::string_view text) override;
  std::string Failure() const override { return {}; }

 private:
  PageWatcher& watcher_;
};

// Whether the player opened a recording to replay in this run, and whether without delays.
bool PageHasReplay();
bool PageReplayFast();
// Whether the page asks for its game without delays and tones (index.html?fast).
bool PagePlaysFast();
// Whether the page asks for the day's game.
bool PagePlaysDaily();

// The recording the player opened, as a file to read.
std::unique_ptr<FileReading> PageReplayFile();

// The browser's device as a replay needs it: a person watches, and a key pressed is seen
// without a wait. Where the replay holds its last screen for the player (its only wait for a
// key), the page keeps that screen and the run goes on at once to its end, so the replay's
// closing word is said as the screen comes: what the game shows and writes after it (the
// cleared screen of its end) does not reach the page.
class WatchedPage final : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  bool HasPlayer() const override { return true; }
  bool KeyPressed() override;
  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Wrote(OutputEvent event) override;

 private:
  bool holding_ = false;
};

// What the replay or the recording says at the end, shown under the screen.
void TellThePage(const ClosingWord& word);
