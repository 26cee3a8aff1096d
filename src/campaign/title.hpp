#pragma once
// The title picture shown at start-up.
//
// A picture is an image of the 80x25 text screen: 2000 cells of two bytes, row by row from the
// top-left corner, each a code page 437 character and a colour-code byte. Only the first 1496
// cells (18 rows and 56 cells of the 19th) are ever drawn.

#include <array>
#include <cstdint>

#include "game/game.hpp"

inline constexpr std::size_t TitleCells = 2000;
inline constexpr std::size_t TitleShownCells = 1496;
using TitleImage = std::array<std::uint8_t, 2 * TitleCells>;

struct TitleColourCode {
  std::uint8_t Code;
  int Colour;
};

// The colour-code bytes: the digits for colours 1 to 9, 10 x colour + 8 for 10 to 15.
// No code stands for colour 0; any byte not listed means the cell carries no code.
inline constexpr std::array<TitleColourCode, 15> TitleColourCodes = {{
    {.Code = 49, .Colour = 1},
    {.Code = 50, .Colour = 2},
    {.Code = 51, .Colour = 3},
    {.Code = 52, .Colour = 4},
    {.Code = 53, .Colour = 5},
    {.Code = 54, .Colour = 6},
    {.Code = 55, .Colour = 7},
    {.Code = 56, .Colour = 8},
    {.Code = 57, .Colour = 9},
    {.Code = 108, .Colour = 10},
    {.Code = 118, .Colour = 11},
    {.Code = 128, .Colour = 12},
    {.Code = 138, .Colour = 13},
    {.Code = 148, .Colour = 14},
    {.Code = 158, .Colour = 15},
}};

// The colour a code byte stands for, or -1 when the byte is no colour code.
constexpr int ColourOfTitleCode(std::uint8_t code) {
  for (const auto& entry : TitleColourCodes) {
    if (entry.Code == code) return entry.Colour;
  }
  return -1;
}

// The game's own picture: the lettered name, a starship in battle, and a line under the frame.
// Constant-initialised (constexpr in title.cpp), whatever clang-tidy makes of it for WebAssembly.
extern const TitleImage TitlePicture;  // NOLINT(bugprone-dynamic-static-initializers)

// Draws the built-in picture, "Press any key to continue", and waits for a key into LastKey.
// Expects a cleared screen with the cursor at the top-left corner; called once by the start-up.
void ShowTitle(Game& game);
// The same with any picture. A cell without a valid code keeps the colour of the one before
// (colour 0 before the first code); the prompt takes the colour of the last cell drawn.
void ShowTitle(Game& game, const TitleImage& picture);
