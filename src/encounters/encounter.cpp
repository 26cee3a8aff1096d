#include "encounters/encounter.hpp"

// Placeholder until the enemy tables are written.
void GenerateEncounter(Game& game) { game.State.EnemyDestroyed = false; }
