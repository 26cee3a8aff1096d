#pragma once
// Plays a recording back: it stands between the console and the device, giving the game the
// recorded keys, checks the game's state against every checkpoint and its end against the
// recorded one, and stands between the game and its files, giving every load the recorded
// bytes and every save its recorded outcome, so a replay needs no file of the player's and
// writes none. Where the game leaves the recording, the run ends with status 1 and a line that
// says where; a key of the player's stops the replay. Where a person watches, the last screen
// stays until a key is pressed.

#include <memory>
#include <string>
#include <string_view>

#include "game/file_store.hpp"
#include "game/game.hpp"
#include "recording/closing_word.hpp"
#include "recording/forwarding_device.hpp"
#include "recording/recording_reader.hpp"

class Replay final : public ForwardingDevice, public GameObserver, public FileStore {
 public:
  // The reader's header has been read. `saves`, when given, takes the recorded game's saves
  // (a folder the player named); otherwise they go nowhere.
  Replay(ConsoleDevice& device, RecordingReader& reader, FileStore* saves, Teller tell);

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  void Delay(int milliseconds) override;
  [[noreturn]] void EndRun(int status) override;

  void GameBegins(const GameState& state) override { state_ = &state; }
  void TurnBegins(const GameState& state) override;
  void GameEnds(const GameState& state) override;

  // The status of a replay that matched its recording as far as it goes: the recording stops
  // without the game's end (a crash, a process killed).
  static constexpr int CutShortStatus = 3;

  std::string WriteFile(const std::string& name, std::string_view bytes) override;
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override;

  // For the loads' readings: the recorded bytes, as many as fit, from the next steps.
  std::ptrdiff_t FillFromRecording(char* into, std::size_t room, std::string& reason);

 private:
  RecordingStep TakeExpected(RecordingStep::Kind kind, std::string_view what);
  void ExpectName(const RecordingStep& step, const std::string& name, std::string_view verb);
  void StopAtAKeyPressed();
  void HoldLastScreen();
  [[noreturn]] void Leave(const std::string& why);
  [[noreturn]] void EndAsRecorded();
  [[noreturn]] void CutShort();
  // Whether the recording ends here, where its device ended the run of its own accord.
  bool DeviceEndsHere();
  [[noreturn]] void Matched(const Checkpoint& mark, GameEnd how, int status, int exitStatus);
  std::string Where() const;

  RecordingReader& reader_;
  FileStore* saves_;
  Teller tell_;
  const Screen* screen_ = nullptr;
  const GameState* state_ = nullptr;
  int shows_ = 0;  // screens shown since the last key, as the recorder counts them
  int turns_ = 0;
  Checkpoint end_;
  GameEnd how_ = GameEnd::Quit;
  bool gameEnded_ = false;
  std::string pending_;  // bytes of a data step not yet given to the load's reading
  std::size_t pendingAt_ = 0;
  bool readingEnded_ = false;  // the load's reading has had its end or its failure
};
