#pragma once
// The enemy of each turn, drawn from fixed tables: a captain, a ship, and a race whose shield
// level and weapon rating grow with the player's level.

#include <array>
#include <cstdint>
#include <string_view>

#include "game/game.hpp"

struct Captain {
  std::string_view Name;
  std::int16_t Colour;  // the captain's row number, 1 to 9
};

struct EnemyShip {
  std::string_view Name;
};

// One race per player level. The shield level is a draw below ShieldSpread plus ShieldBase,
// the weapon rating a draw below WeaponSpread plus WeaponBase.
struct Race {
  std::string_view Name;
  ::Colour Colour;
  std::int16_t ShieldSpread;
  std::int16_t ShieldBase;
  std::int16_t WeaponSpread;
  std::int16_t WeaponBase;
  // Names that replace the drawn captain and ship; empty for every race but the last.
  std::string_view CaptainOverride = {};
  std::string_view ShipOverride = {};
};

inline constexpr std::array<Captain, 9> CaptainTable{{
    {.Name = "Pirate Numarg", .Colour = 1},
    {.Name = "Civillian Holisade", .Colour = 2},
    {.Name = "Pirate Chovlinsty", .Colour = 3},
    {.Name = "Pirate Barphaine", .Colour = 4},
    {.Name = "Pirate Kamlegor", .Colour = 5},
    {.Name = "Pirate Johnson", .Colour = 6},
    {.Name = "Pirate Toshlark", .Colour = 7},
    {.Name = "Pirate Insglar", .Colour = 8},
    {.Name = "Pirate Charade", .Colour = 9},
}};

inline constexpr std::array<EnemyShip, 9> EnemyShipTable{{
    {.Name = "The Infinite"},
    {.Name = "The Destroyer"},
    {.Name = "The Seeker"},
    {.Name = "The Seeier"},
    {.Name = "The Cartoon"},
    {.Name = "The Jacksontown"},
    {.Name = "The Chaser"},
    {.Name = "The Lighthouse"},
    {.Name = "The Reflection"},
}};

// Every enemy ship's name is shown in this colour.
inline constexpr Colour EnemyShipColour = Colour::Blue;

// Row n is the race met at level n.
// clang-format off
inline constexpr std::array<Race, 10> RaceTable{{
    {.Name = "Rouge Vulkans",     .Colour = Colour::Blue,      .ShieldSpread = 6,    .ShieldBase = 23,
     .WeaponSpread = 3,   .WeaponBase = 4},
    {.Name = "Mercenaries",       .Colour = Colour::Green,     .ShieldSpread = 10,   .ShieldBase = 45,
     .WeaponSpread = 5,   .WeaponBase = 8},
    {.Name = "Rouge Furrengiis",  .Colour = Colour::Cyan,      .ShieldSpread = 20,   .ShieldBase = 100,
     .WeaponSpread = 10,  .WeaponBase = 20},
    {.Name = "Rouge Cardaisians", .Colour = Colour::LightBlue, .ShieldSpread = 40,   .ShieldBase = 180,
     .WeaponSpread = 20,  .WeaponBase = 40},
    {.Name = "Rouge Klingants",   .Colour = Colour::Magenta,   .ShieldSpread = 80,   .ShieldBase = 460,
     .WeaponSpread = 40,  .WeaponBase = 80},
    {.Name = "Rouge Humans",      .Colour = Colour::Brown,     .ShieldSpread = 160,  .ShieldBase = 590,
     .WeaponSpread = 80,  .WeaponBase = 110},
    {.Name = "Rouge Romeulans",   .Colour = Colour::LightGrey, .ShieldSpread = 320,  .ShieldBase = 1340,
     .WeaponSpread = 160, .WeaponBase = 220},
    {.Name = "Romeulans",         .Colour = Colour::DarkGrey,  .ShieldSpread = 640,  .ShieldBase = 1680,
     .WeaponSpread = 320, .WeaponBase = 240},
    {.Name = "***UNKNOWN***",     .Colour = Colour::Red,       .ShieldSpread = 1000, .ShieldBase = 2000,
     .WeaponSpread = 500, .WeaponBase = 500},
    {.Name = "BORGONS!!!",        .Colour = Colour::White,     .ShieldSpread = 2000, .ShieldBase = 4000,
     .WeaponSpread = 400, .WeaponBase = 800,
     .CaptainOverride = "LaQuTips of Borgon", .ShipOverride = "The Mother Collection"},
}};
// clang-format on

// A captain's colour is its row number.
static_assert([] {
  for (std::size_t row = 0; row < CaptainTable.size(); ++row) {
    if (CaptainTable[row].Colour != static_cast<std::int16_t>(row + 1)) return false;
  }
  return true;
}());

// Draws the coming turn's enemy into the state and clears EnemyDestroyed; writes nothing and
// reads no key. Called by CampaignLoop once a turn, before HailDialogue. From level 10 on, and
// below 0, no race applies: the race, its colour, weapon rating and shield level stay as the
// previous enemy left them.
void GenerateEncounter(Game& game);
