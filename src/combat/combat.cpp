/*
 * Plays a fight as rounds over the shared GameState: each round shows both shield counts, reads
 * one key and runs the matching move. The moves return nothing; they lower the shields and set the
 * destroyed flags, which the loop in FightBattle tests after each round. Sums are made in a wider
 * type and cut back to 16 bits by Wrap16 before they are stored.
 */
#include "combat/combat.hpp"

#include "console/letters.hpp"

namespace {

constexpr Colour kRoundColour = Colour::Yellow;
// Set by FirePhasers and left in force, so the return fire that follows comes out in it too.
constexpr Colour kFireColour = Colour::Red;

bool FightIsOver(const GameState& s) {
  return s.EnemyDestroyed || s.PlayerDestroyed;
}

void WriteDamage(Console& io, std::string_view who, std::int16_t damage) {
  io.WriteText(who);
  io.WriteText(damage);
  io.WriteLine(" deflector shields.");
}

void ShowRound(Game& game) {
  auto& io = game.Console;
  const auto& s = game.State;
  io.SetTextColour(kRoundColour);
  io.WriteLine();
  io.WriteText("Your sheilds ");
  io.WriteLine(s.Shields);
  io.WriteText("His shields ");
  io.WriteLine(s.EnemyShields);
  io.WriteLine();
  io.WriteLine("Do you wish to...");
  // The same test guards the key in PlayRound, so the menu and the accepted keys agree.
  if (s.Torpedoes > 0) io.WriteLine("[L]aunch Photons");
  io.WriteLine("[F]ire Phasers");
  io.WriteLine("[R]etreat!");
}

// Every key is a choice; one that names nothing on offer does nothing.
void PlayRound(Game& game) {
  ShowRound(game);
  auto& s = game.State;
  // An extended key arrives here as 0, matches no case and just brings up another round.
  s.LastKey = UpperCaseLetter(game.Console.GetKey());
  switch (s.LastKey) {
    case 'L':
      if (s.Torpedoes > 0) LaunchTorpedo(game);
      break;
    case 'F':
      FirePhasers(game);
      break;
    case 'R':
      Retreat(game);
      break;
    default:
      break;
  }
}

void ReturnFire(Game& game) {
  auto& s = game.State;
  // The draw is 0 to 9, so a weapon rating of 5 destroys 6 to 15.
  const auto damage = Wrap16(s.EnemyWeapon + RandomBelow(game, 10) + 1);
  WriteDamage(game.Console, "He destroys ", damage);
  s.Shields = Wrap16(s.Shields - damage);
  if (s.Shields < 0) s.PlayerDestroyed = true;
}

}  // namespace

void FightBattle(Game& game) {
  auto& s = game.State;
  ShowEnemy(game);
  game.Console.ClearScreen();
  // EnemyDestroyed is not reset here and must be clear on entry: left set, it would end the fight
  // after one round and pay the victory.
  s.QuitRequested = false;
  s.PlayerDestroyed = false;
  do {
    PlayRound(game);
  } while (!FightIsOver(s));
  // Only return fire destroys the player, so this line is in its colour, right under it.
  if (s.PlayerDestroyed) game.Console.WriteLine("Your dead bub");
  if (s.EnemyDestroyed) ClaimVictory(game);
}

void ShowEnemy(Game& game) {
  auto& io = game.Console;
  auto& s = game.State;
  io.SetTextColour(s.RaceColour);
  io.WriteLine(s.RaceName);
  io.SetTextColour(s.CaptainColour);
  io.WriteText(s.CaptainName);
  io.SetTextColour(Colour::White);
  io.WriteText(" of ");
  io.SetTextColour(s.EnemyShipColour);
  io.WriteLine(s.EnemyShipName);
  io.SetTextColour(Colour::Red);
  io.WriteText("Weapon Rating ");
  io.WriteLine(s.EnemyWeapon);
  io.SetTextColour(Colour::White);
  io.WriteText("Shield Level ");
  io.WriteLine(s.EnemyShields);
  io.WriteLine("Press any key to continue.");
  s.LastKey = io.GetKey();
}

void FirePhasers(Game& game) {
  // With WeaponLevel 3 and Level 2 the draw is 0 to 11, so the damage is 4 to 15.
  auto& s = game.State;
  // 6 x Level is a 16-bit product, drawn below as an unsigned number; at level 0 it is 0.
  const auto damage = Wrap16(s.WeaponLevel + RandomBelow(game, Wrap16(6LL * s.Level)) + 1);
  game.Console.SetTextColour(kFireColour);
  WriteDamage(game.Console, "You destroy ", damage);
  s.EnemyShields = Wrap16(s.EnemyShields - damage);
  if (s.EnemyShields < 0) s.EnemyDestroyed = true;
  // The enemy answers only if it survived, so one round can never destroy both sides.
  if (!s.EnemyDestroyed) ReturnFire(game);
}

void LaunchTorpedo(Game& game) {
  auto& s = game.State;
  // Level 2 draws 0 to 19 and so destroys 50 to 69; level 0 draws 0 and destroys exactly 50.
  const auto damage = Wrap16(RandomBelow(game, Wrap16(10LL * s.Level)) + 50);
  WriteDamage(game.Console, "You destroy ", damage);  // in the round's colour
  s.EnemyShields = Wrap16(s.EnemyShields - damage);
  // The count is not checked here: the caller must make sure a torpedo is left, as PlayRound does,
  // or it drops below zero.
  s.Torpedoes = Wrap16(s.Torpedoes - 1);
  (void)game.Console.GetKey();  // LastKey keeps the round's "L"
  if (s.EnemyShields < 0) s.EnemyDestroyed = true;
}

void Retreat(Game& game) {
  auto& s = game.State;
  // At level 2 the cost is 150, so Score must be at least 151 and stays above zero. Experience is
  // not tested and may go negative.
  const auto cost = Wrap16(50LL * (s.Level + 1));
  // Paying with score the ship does not have, or for shields already full, would be no deal.
  if (cost < s.Score && s.Shields < s.MaxShields) {
    s.Score = Wrap16(s.Score - cost);
    s.Experience = Wrap16(s.Experience - cost);
    s.Shields = s.MaxShields;
  }
}

void ClaimVictory(Game& game) {
  auto& s = game.State;
  // At level 2 the repair is 60: shields of 90 with a maximum of 100 reach 150 and are cut to 100.
  s.Shields = Wrap16(s.Shields + 20LL * (s.Level + 1));
  if (s.Shields > s.MaxShields) s.Shields = s.MaxShields;
  // Two separate statements fix the order of the draws, which a game replayed from its seed
  // depends on. At level 2 the reward runs from 0 + 1 x 2 + 1 = 3 to 14 + 20 x 2 + 1 = 55.
  const auto base = RandomBelow(game, 15);
  const auto share = RandomBelow(game, 20);
  const auto reward = Wrap16(base + (share + 1LL) * s.Level + 1);
  s.Experience = Wrap16(s.Experience + reward);
  s.Score = Wrap16(s.Score + reward);
}
