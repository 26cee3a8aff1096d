#pragma once
// The .OXL file: ten lines ended by CR LF (first name, ship name, score, experience, level,
// shield capacity, shields, weapon level, torpedoes, code), then 140 spaces with no line end.
// Plain code over bytes, with no file system in it, so tests and the fuzz target call it directly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/buffered_bytes.hpp"

// A text field of the file keeps at most this many bytes.
inline constexpr std::size_t SavedTextLimit = 255;

// No saved game comes near this: a file whose ten lines run on past it is no saved game (a
// sparse file of many gigabytes, a file of /proc that never ends).
inline constexpr std::size_t SavedDataLimit = std::size_t{64} << 20;

// The ten values of the game state that a saved game carries.
struct SavedCampaign {
  std::string FirstName;
  std::string ShipName;
  std::int16_t Score = 0;
  std::int16_t Experience = 0;
  std::int16_t Level = 0;
  std::int16_t MaxShields = 0;
  std::int16_t Shields = 0;
  std::int16_t WeaponLevel = 0;
  std::int16_t Torpedoes = 0;
  std::string Code;
  bool operator==(const SavedCampaign&) const = default;
};

// The whole file as it is written.
std::string SaveFileText(const SavedCampaign& campaign);

struct ReadOutcome {
  enum class Result { Loaded, Unreadable, NotANumber, TooLarge };
  Result What = Result::Loaded;
  int Line = 0;            // the line, counted by CR, where the broken number starts (NotANumber)
  SavedCampaign Campaign;  // complete only when Loaded
};

// Reads the ten lines through a buffer, never more than the ten lines need. Text fields end at
// CR (a lone LF is an ordinary byte) and keep at most 255 bytes; number fields skip bytes 0-32
// across lines and take decimal or "$" hexadecimal, cut to 16 bits; byte 26 ends the data, and
// fields after the end read empty or 0. Ten lines that need more than `limit` bytes are
// TooLarge. A failed fill is Unreadable, never an end. `fill` is asked for a multiple of 8
// bytes each time, which files that are fussy about sizes take.
ReadOutcome ReadSaveBytes(const ByteFill& fill, std::size_t limit = SavedDataLimit);
