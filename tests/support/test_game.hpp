#pragma once
// A fresh game on the test console, for one test: its files in memory, or in the store given
// (one that several games share, or a system's own in that system's tests).

#include <functional>
#include <vector>

#include "game/game.hpp"
#include "support/memory_file_store.hpp"
#include "support/scripted_random.hpp"
#include "support/test_console.hpp"

struct TestGame {
  TestGame() = default;
  explicit TestGame(FileStore& files) : Game{Console, Random, files} {}

  TestDevice Device;
  ::Console Console{Device};
  ScriptedRandom Random;
  MemoryFileStore Files;  // the game's files, unless it was given a store
  ::Game Game{Console, Random, Files};

  GameState& State() { return Game.State; }
  const Screen& View() const { return Console.View(); }
  void Keys(std::string_view bytes) { Device.AddKeys(bytes); }
};

// Adds draws for the scripted generator to give, in order.
inline void Script(TestGame& game, const std::vector<int>& draws) {
  for (const int draw : draws) game.Random.Add(static_cast<std::uint16_t>(draw));
}

// Runs a step that ends the run; gives the exit status, or -1 when it returned instead.
inline int RunToEnd(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunEnded& ended) {
    return ended.Status;
  }
  return -1;
}
