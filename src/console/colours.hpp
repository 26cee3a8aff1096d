#pragma once
// The sixteen colours of the standard text palette, by name. The game state keeps its colours
// as these numbers (they are drawn at random and saved), so the console takes either.

#include <cstdint>

enum class Colour : std::uint8_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

// The colour's number in the palette, 0 to 15, as the screen and the game state hold it.
constexpr std::uint8_t ColourNumber(Colour colour) {
  return static_cast<std::uint8_t>(colour);
}
