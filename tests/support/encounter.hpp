#pragma once
// The encounter the combat and hail tests start from: a level-0 ship of weapon level 10 and
// shields 40 of 40, without torpedoes or score, hailed by Pirate Johnson (colour 6) of the
// Rouge Vulkans (colour 1) in The Seeker, an enemy of shield level 25 and weapon rating 5.

#include <gtest/gtest.h>

#include "support/test_game.hpp"

inline void MeetPirateJohnson(GameState& s) {
  s.Level = 0;
  s.WeaponLevel = 10;
  s.MaxShields = 40;
  s.Shields = 40;
  s.Torpedoes = 0;
  s.Score = 0;
  s.RaceName = "Rouge Vulkans";
  s.RaceColour = ColourNumber(Colour::Blue);
  s.CaptainName = "Pirate Johnson";
  s.CaptainColour = ColourNumber(Colour::Brown);
  s.EnemyShipName = "The Seeker";
  s.EnemyShipColour = ColourNumber(Colour::Blue);
  s.EnemyShields = 25;
  s.EnemyWeapon = 5;
}

// A game that has just met Pirate Johnson; each test changes what it is about.
class PirateJohnsonEncounter : public ::testing::Test {
 protected:
  PirateJohnsonEncounter() { MeetPirateJohnson(game_.State()); }
  GameState& State() { return game_.State(); }
  const Screen& View() const { return game_.View(); }

  TestGame game_;
};
