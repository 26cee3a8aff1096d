/*
 * Folds the game's state into one number, byte by byte, and sets it beside the turn, level and
 * score in a checkpoint. Each step builds on the value before it, so the order of the fields is
 * part of the result: moving one gives hashes that no longer equal those taken earlier.
 */
#include "recording/checkpoint.hpp"

#include <string_view>

namespace {

constexpr std::uint32_t kOffsetBasis = 2166136261U;
constexpr std::uint32_t kPrime = 16777619U;

struct Hash {
  std::uint32_t Value = kOffsetBasis;

  void Byte(std::uint8_t byte) { Value = (Value ^ byte) * kPrime; }
  // Low byte first on every machine: 258 goes in as 2, then 1.
  void Number(std::int16_t number) {
    const auto bits = static_cast<std::uint16_t>(number);
    Byte(static_cast<std::uint8_t>(bits & 0xFFU));
    Byte(static_cast<std::uint8_t>(bits >> 8U));
  }
  // The length first, so that two texts never run into each other.
  void Text(std::string_view text) {
    // The mask keeps the length within 15 bits, so the cast never turns negative. "AB", "C" and
    // "A", "BC" differ by their lengths, 2 and 1 against 1 and 2.
    Number(static_cast<std::int16_t>(text.size() & 0x7FFFU));
    for (const char c : text) Byte(static_cast<std::uint8_t>(c));
  }
  void Flag(bool flag) { Byte(flag ? 1 : 0); }
};

}  // namespace

// A field added to GameState belongs here too, or recordings would not notice it.
std::uint32_t StateHash(const GameState& s) {
  Hash hash;
  for (const std::int16_t number :
       {s.MaxShields, s.Shields, s.WeaponLevel, s.EnemyShields, s.EnemyWeapon, s.Score,
        s.Experience, s.Level, s.Torpedoes, s.CaptainColour, s.EnemyShipColour, s.RaceColour}) {
    hash.Number(number);
  }
  for (const std::string* text : {&s.Code, &s.TypedCode, &s.RaceName, &s.CaptainName, &s.FirstName,
                                  &s.ShipName, &s.EnemyShipName}) {
    hash.Text(*text);
  }
  for (const bool flag :
       {s.PlayerDestroyed, s.EnemyDestroyed, s.QuitRequested, s.CodeRejected, s.LoadFailed}) {
    hash.Flag(flag);
  }
  hash.Byte(s.LastKey);
  return hash.Value;
}

Checkpoint CheckpointOf(const GameState& state, int turn) {
  return {.Turn = turn, .Level = state.Level, .Score = state.Score, .State = StateHash(state)};
}

// Destruction outranks a quit when both flags are set. With neither set the answer is WrongCode,
// so ask only once the game has ended.
GameEnd EndOf(const GameState& state) {
  if (state.PlayerDestroyed) return GameEnd::Destroyed;
  if (state.QuitRequested) return GameEnd::Quit;
  return GameEnd::WrongCode;  // the briefing's code, or a loaded game's
}
