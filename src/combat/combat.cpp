#include "combat/combat.hpp"

// Placeholder until combat is written: the enemy is destroyed at once.
void FightBattle(Game& game) {
  game.State.QuitRequested = false;
  game.State.PlayerDestroyed = false;
  game.State.EnemyDestroyed = true;
}
