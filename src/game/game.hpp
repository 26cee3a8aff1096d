#pragma once
// What every operation of the game works on: the state, the console, the random generator and
// the store of its files.

#include "console/console.hpp"
#include "console/numbers.hpp"
#include "console/random.hpp"
#include "game/file_store.hpp"
#include "game/game_state.hpp"

struct Game {
  Game(::Console& console, RandomSource& random, FileStore& files)
      : Console(console), Random(random), Files(files) {}

  ::Console& Console;
  RandomSource& Random;
  FileStore& Files;
  GameState State;
};

// A draw from the run's generator, n read as an unsigned 16-bit number.
inline std::uint16_t RandomBelow(Game& game, long long n) {
  return RandomBelow(game.Random, n);
}
