#pragma once
// What every operation of the game works on: the state, the console, the random generator and
// the store of its files; and who is told of its progress.

#include "console/console.hpp"
#include "console/numbers.hpp"
#include "console/random.hpp"
#include "game/file_store.hpp"
#include "game/game_state.hpp"

// Told of the game's progress, for a recording or a replay: the game calls it and knows
// nothing more of it.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  // Once, as the run begins: the state it keeps for the whole run.
  virtual void GameBegins(const GameState& /*state*/) {}
  // At the start of every turn, before anything of it is shown.
  virtual void TurnBegins(const GameState& state) = 0;
  // Once the game has ended, before the run ends.
  virtual void GameEnds(const GameState& state) = 0;
};

struct Game {
  Game(::Console& console, RandomSource& random, FileStore& files)
      : Console(console), Random(random), Files(files) {}

  ::Console& Console;
  RandomSource& Random;
  FileStore& Files;
  GameState State;
  GameObserver* Observer = nullptr;  // none unless the run is recorded or replayed
};

// A draw from the run's generator, n read as an unsigned 16-bit number.
inline std::uint16_t RandomBelow(Game& game, long long n) {
  return RandomBelow(game.Random, n);
}
