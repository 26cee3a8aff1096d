#pragma once
// Reads a recording a step at a time, as a replay needs it, holding no more of it than a line
// (and the screen it ends with), and never more than RecordingLimit bytes of the file, so a
// huge or endless file ends there. A recording that breaks the format gives a step that says at
// which line and why; nothing in any file makes the reader fail otherwise.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "console/key_event.hpp"
#include "game/buffered_bytes.hpp"
#include "game/file_store.hpp"
#include "recording/recording.hpp"

struct RecordingStep {
  enum class Kind : std::uint8_t {
    Key,
    Turn,
    Load,
    Refused,  // the load or save just before it failed
    Data,
    EndOfFile,
    Unreadable,
    Save,
    End,
    Finished,  // the file ended without an end: the recorded run was cut off
    Broken,    // the file breaks the format here
  };
  Kind What = Kind::Finished;
  int Line = 0;  // where it stands in the file; for Finished, the file's last line
  KeyEvent Key;
  Checkpoint Mark;  // of a Turn or the End
  GameEnd How = GameEnd::Quit;
  int Status = 0;  // the End's exit status
  int Shows = -1;  // for an End the device made: the screens shown since the last key
  // A name (Load, Save), a reason (Refused, Unreadable), bytes (Data), or why it is Broken.
  std::string Text;
};

class RecordingReader {
 public:
  // `betweenReads` runs before every read of the file, and again when a signal breaks one off:
  // it may end the run there, so a read of a huge or slow file never holds the game.
  RecordingReader(FileReading& file, std::function<void()> betweenReads);

  // Reads the header: false when this is no recording this program replays (Broken says why).
  bool ReadHeader();
  const RecordingHeader& Header() const { return header_; }
  // The next step, without taking it, and taking it. Finished and Broken come for ever after.
  const RecordingStep& Peek();
  RecordingStep Take();
  // The header's or the last step's problem: "line N: why".
  std::string Problem() const;
  // The screen the recording ends with, once its End step has been read.
  const ScreenPicture& LastScreen() const { return lastScreen_; }

 private:
  enum class After : std::uint8_t { Other, Load, Reading, Save };

  bool ReadLine();
  bool ReadMeaningfulLine();
  void Break(std::string why);
  bool ReadDailyLine();
  void ReadSteps();
  void ReadStep(std::string_view word, std::string_view rest);
  void Push(RecordingStep step);
  void ReadTurn(std::string_view rest);
  void ReadFileStep(RecordingStep::Kind kind, std::string_view rest, bool allowed);
  void ReadEnd(std::string_view rest);
  bool ReadLastScreen();
  bool ReadBlockLine(std::string_view word, std::string_view& rest);
  void CheckNothingFollows();

  FileReading& file_;
  BufferedBytes bytes_;
  std::size_t taken_ = 0;
  std::string line_;
  int lineNumber_ = 0;
  std::deque<RecordingStep> ahead_;
  RecordingStep last_;  // Finished or Broken, once over_
  bool over_ = false;
  After after_ = After::Other;
  int lastTurn_ = 0;
  RecordingHeader header_;
  ScreenPicture lastScreen_;
};
