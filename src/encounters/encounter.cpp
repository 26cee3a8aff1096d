/*
 * Fills in the coming enemy with draws from the run's generator: captain, ship, then shields and
 * weapon of the level's race. The order decides which value each draw gets, so swapping two steps
 * changes the enemy a given seed yields.
 */
#include "encounters/encounter.hpp"

namespace {

void DrawRace(Game& game, const Race& race) {
  auto& s = game.State;
  s.RaceColour = ColourNumber(race.Colour);
  s.RaceName = race.Name;
  // The shield draw comes first, then the weapon draw.
  s.EnemyShields = Wrap16(RandomBelow(game, race.ShieldSpread) + race.ShieldBase);
  s.EnemyWeapon = Wrap16(RandomBelow(game, race.WeaponSpread) + race.WeaponBase);
  // The override keeps the drawn captain's colour.
  if (!race.CaptainOverride.empty()) s.CaptainName = race.CaptainOverride;
  if (!race.ShipOverride.empty()) s.EnemyShipName = race.ShipOverride;
}

}  // namespace

void GenerateEncounter(Game& game) {
  auto& s = game.State;
  s.EnemyDestroyed = false;
  const Captain& captain = CaptainTable[RandomBelow(game, CaptainTable.size())];
  s.CaptainName = captain.Name;
  s.CaptainColour = captain.Colour;
  const EnemyShip& ship = EnemyShipTable[RandomBelow(game, EnemyShipTable.size())];
  s.EnemyShipName = ship.Name;
  s.EnemyShipColour = ColourNumber(EnemyShipColour);
  const std::int16_t level = s.Level;
  if (level >= 0 && static_cast<std::size_t>(level) < RaceTable.size()) {
    DrawRace(game, RaceTable[static_cast<std::size_t>(level)]);
  }
}
