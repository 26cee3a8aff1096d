#pragma once
// The fight between the player's ship and the enemy of the turn. A side is destroyed when its
// shields fall below zero; exactly 0 still fights.

#include "game/game.hpp"

// Called by HailDialogue with the enemy drawn by GenerateEncounter. The enemy report and its
// pause, one screen clear, then rounds until one side is destroyed. On return exactly one of
// PlayerDestroyed and EnemyDestroyed is set, QuitRequested is clear, and the outcome is applied:
// "Your dead bub", or the victory's repair and reward.
void FightBattle(Game& game);

// The enemy's race, captain, ship, weapon rating and shield level, then a key kept as typed.
void ShowEnemy(Game& game);

// The player's phasers, then the enemy's return fire unless the shot destroyed it.
void FirePhasers(Game& game);

// One torpedo; no return fire. Its pause key only ends the pause and is not kept.
void LaunchTorpedo(Game& game);

// The ship breaks away and recharges, paying like a purchase: when 50 x (Level + 1) is below
// Score and the shields are down, Score and Experience each lose that much and the shields are
// full again. Otherwise nothing changes. Writes nothing, reads no key; the fight goes on.
void Retreat(Game& game);

// Repairs the shields by 20 x (Level + 1), up to MaxShields, and pays one random reward into
// Score and Experience. Writes nothing.
void ClaimVictory(Game& game);
