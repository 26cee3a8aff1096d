#pragma once
// A recording of one run of the game: a text file a person can read and diff. It names its
// format and version, the program and the seed (and, for the day's game, its date: a line
// "daily 2027-01-04" right after the seed, which must be that day's seed), then holds, in the
// order they happened, every key the game read, the bytes of every file a load read, what
// became of every save, and a checkpoint of the game's state at the start of every turn; at the
// end, how the game ended and the screen at its last key. An example:
//
//   crisis-recording 1
//   program crisis 1.0.0
//   seed 1
//   keys xn
//   keys Anna<Enter>
//   keys Nova<Enter>
//   ...
//   turn 1 level 0 score 0 state 9c41d0e2
//   keys a<Space>fff
//   ...
//   end quit status 0 turns 3 level 0 score 19 state 51aa7f03
//   screen Nova's Stats...    Level 0
//   ...
//   colours 9999999999999999999999999999999999999999999999999999999999999999999999999999999
//   ...
//   cursor 22 0
//
// Lines that start with "#" are comments; blank lines are passed over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/screen.hpp"
#include "recording/daily_game.hpp"

inline constexpr std::string_view RecordingFormatName = "crisis-recording";
inline constexpr int RecordingVersion = 1;
// As for saved games: no recording comes near it, and an endless file ends there.
inline constexpr std::size_t RecordingLimit = std::size_t{64} << 20;
inline constexpr std::size_t RecordingLineLimit = 4096;
// The bytes one line of a file's data may stand for.
inline constexpr std::size_t RecordingDataLineLimit = 65536;

struct RecordingHeader {
  std::string Program;  // the program and its version, as it names itself
  std::uint64_t Seed = 0;
  std::optional<CalendarDate> Daily;  // the day's game of that date, whose seed it is
};

// What a recording checks of the game: at the start of every turn, and at the end.
struct Checkpoint {
  int Turn = 0;  // turns begun so far
  std::int16_t Level = 0;
  std::int16_t Score = 0;
  std::uint32_t State = 0;  // the hash of the whole GameState
  bool operator==(const Checkpoint&) const = default;
};

// How a game ended: by the game's own rules, or as the device ended the run of its own accord.
enum class GameEnd : std::uint8_t {
  Quit,
  Destroyed,
  WrongCode,
  KeysRanOut,
  OutputGone,
  HangUp,
  Signal,
};

// Its name in a recording: "quit", "destroyed", "wrong-code", "keys-ran-out", "output-gone",
// "hang-up", "signal".
std::string_view GameEndName(GameEnd end);

// Whether the device ended the run, not the game.
constexpr bool EndedByDevice(GameEnd end) {
  return end == GameEnd::KeysRanOut || end == GameEnd::OutputGone || end == GameEnd::HangUp ||
         end == GameEnd::Signal;
}

// The end a device's ending is recorded as.
GameEnd EndOfDevice(DeviceEnd how);

// The screen as the player saw it at the game's last key: every cell and the cursor.
struct ScreenPicture {
  std::array<Cell, static_cast<std::size_t>(Screen::Columns* Screen::Rows)> Cells{};
  int CursorRow = 0;
  int CursorColumn = 0;
  bool operator==(const ScreenPicture&) const = default;
  const Cell& At(int row, int column) const { return Cells[Index(row, column)]; }
  Cell& At(int row, int column) { return Cells[Index(row, column)]; }
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(row) * Screen::Columns + static_cast<std::size_t>(column);
  }
};

ScreenPicture PictureOf(const Screen& screen);
