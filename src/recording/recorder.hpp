#pragma once
// Records a run as it is played: it stands between the console and the device (the keys, the
// screen at the last of them), listens to the game (a checkpoint at every turn, the end) and
// stands between the game and its files (what a load read, what became of a save). The game
// plays as it would without it, screen for screen. Where the device ends the run of its own
// accord (no key left, its output gone, a hang-up, a signal), that end is recorded with where it
// came: how many screens were shown since the last key.

#include <memory>
#include <string>
#include <string_view>

#include "game/file_store.hpp"
#include "game/game.hpp"
#include "recording/closing_word.hpp"
#include "recording/forwarding_device.hpp"
#include "recording/recording_writer.hpp"

class Recorder final : public ForwardingDevice, public GameObserver, public FileStore {
 public:
  // Writes the header at once. A failure to write the recording is told at the end of the run
  // and never disturbs the game.
  Recorder(ConsoleDevice& device, FileStore& files, RecordingOutput& output,
           const RecordingHeader& header, Teller tell);

  KeyEvent WaitForKey() override;
  void Show(const Screen& screen) override;
  [[noreturn]] void EndRun(int status) override;

  void GameBegins(const GameState& state) override { state_ = &state; }
  void TurnBegins(const GameState& state) override;
  void GameEnds(const GameState& state) override;

  std::string WriteFile(const std::string& name, std::string_view bytes) override;
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override;

 private:
  void DeviceEnds(DeviceEnd how, int status);
  void TellFailure();

  FileStore& files_;
  RecordingOutput& output_;
  RecordingWriter writer_;
  Teller tell_;
  const Screen* screen_ = nullptr;
  ScreenPicture lastShown_;  // at the last key read
  int shows_ = 0;            // screens shown since the last key read
  const GameState* state_ = nullptr;
  int turns_ = 0;
  Checkpoint end_;
  GameEnd how_ = GameEnd::Quit;
};
