#include "recording/checkpoint.hpp"

#include <array>
#include <cstddef>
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

// Stands for any field in an initialiser, to count a record's fields: it converts to a
// reference to anything, and is only ever named where nothing is evaluated.
struct AnyField {
  template <class Type>
  operator Type&() const;
};

// How many fields the aggregate `Record` has: the most initialisers it takes.
template <class Record, class... Fields>
constexpr std::size_t FieldCount() {
  if constexpr (requires { Record{Fields{}..., AnyField{}}; }) {
    return FieldCount<Record, Fields..., AnyField>();
  } else {
    return sizeof...(Fields);
  }
}

// Every field of GameState, in the order the hash takes them (a recording's checkpoints hold
// the result, so the order stays).
constexpr std::array kNumberFields{
    &GameState::MaxShields,    &GameState::Shields,         &GameState::WeaponLevel,
    &GameState::EnemyShields,  &GameState::EnemyWeapon,     &GameState::Score,
    &GameState::Experience,    &GameState::Level,           &GameState::Torpedoes,
    &GameState::CaptainColour, &GameState::EnemyShipColour, &GameState::RaceColour};
constexpr std::array kTextFields{
    &GameState::Code,      &GameState::TypedCode, &GameState::RaceName,     &GameState::CaptainName,
    &GameState::FirstName, &GameState::ShipName,  &GameState::EnemyShipName};
constexpr std::array kFlagFields{&GameState::PlayerDestroyed, &GameState::EnemyDestroyed,
                                 &GameState::QuitRequested, &GameState::CodeRejected,
                                 &GameState::LoadFailed};
constexpr auto kKeyField = &GameState::LastKey;

static_assert(kNumberFields.size() + kTextFields.size() + kFlagFields.size() + 1 ==
                  FieldCount<GameState>(),
              "GameState has a field that the state hash leaves out, so recordings would not "
              "notice it: add it to the hash's lists above, then make the recordings again "
              "(tools/make-recordings), since every checkpoint changes");

}  // namespace

std::uint32_t StateHash(const GameState& s) {
  Hash hash;
  for (const auto field : kNumberFields) hash.Number(s.*field);
  for (const auto field : kTextFields) hash.Text(s.*field);
  for (const auto field : kFlagFields) hash.Flag(s.*field);
  hash.Byte(s.*kKeyField);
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
