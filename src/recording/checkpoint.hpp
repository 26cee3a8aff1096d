#pragma once
// The checkpoints of a recording, taken from the game's state.

#include <cstdint>

#include "game/game_state.hpp"
#include "recording/recording.hpp"

// A short hash (FNV-1a, 32 bits) of every field of the state, taken in a fixed order and byte
// order, so that every build and every device gives the same for the same game.
std::uint32_t StateHash(const GameState& state);

Checkpoint CheckpointOf(const GameState& state, int turn);

// How the game whose state this is ended.
GameEnd EndOf(const GameState& state);
