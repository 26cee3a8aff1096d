#pragma once
// The one record of the run: the player's ship and standing, the campaign's names and code,
// the current enemy, the outcome flags and the last key. Every field starts at zero. A field
// added here goes into the recordings' state hash too (it does not build until it does).

#include <cstdint>
#include <string>

struct GameState {
  std::int16_t MaxShields = 0;
  std::int16_t Shields = 0;
  std::int16_t WeaponLevel = 0;
  std::int16_t EnemyShields = 0;
  std::int16_t EnemyWeapon = 0;
  std::int16_t Score = 0;
  std::int16_t Experience = 0;  // never shown; raises the level
  std::int16_t Level = 0;
  std::int16_t Torpedoes = 0;
  std::int16_t CaptainColour = 0;
  std::int16_t EnemyShipColour = 0;
  std::int16_t RaceColour = 0;
  std::string Code;
  std::string TypedCode;
  std::string RaceName;
  std::string CaptainName;
  std::string FirstName;
  std::string ShipName;
  std::string EnemyShipName;
  bool PlayerDestroyed = false;
  bool EnemyDestroyed = false;
  bool QuitRequested = false;
  bool CodeRejected = false;
  bool LoadFailed = false;  // the last load could not be used; the start-up asks again
  std::uint8_t LastKey = 0;
};

// Texts of the record hold at most this many bytes.
inline constexpr std::size_t TextLimit = 255;
