#pragma once
// What every operation of the game works on: the state, the console and the random generator.

#include "game/game_state.hpp"
#include "console/console.hpp"
#include "console/numbers.hpp"
#include "console/random.hpp"

struct Game {
  Game(Console& io, RandomSource& random) : Io(io), Random(random) {}

  Console& Io;
  RandomSource& Random;
  GameState State;
};

// A draw from the run's generator, n read as an unsigned 16-bit number.
inline std::uint16_t RandomBelow(Game& game, long long n) {
  return RandomBelow(game.Random, n);
}
