#pragma once
// A run of the game's kind of output on a screen, for the renderers' tests: text in colours, line
// ends that scroll, clears, and characters of every byte.

#include <cstdint>
#include <random>

#include "console/screen.hpp"

inline void Scribble(Screen& screen, std::mt19937& random, int steps) {
  for (int step = 0; step < steps; ++step) {
    const auto choice = random() % 100;
    if (choice < 3) {
      screen.Clear();
    } else if (choice < 20) {
      screen.NewLine();
    } else if (choice < 30) {
      screen.SetColour(static_cast<std::uint8_t>(random() % 16));
    } else if (choice < 35) {
      screen.Put(static_cast<std::uint8_t>(random() % 256));
    } else {
      screen.Put(static_cast<std::uint8_t>(choice % 3 == 0 ? ' ' : 'a' + random() % 26));
    }
  }
}
