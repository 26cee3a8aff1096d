#include "upkeep/status.hpp"

void ShowStatus(Game& game) {
  auto& io = game.Io;
  const auto& s = game.State;
  io.SetTextColour(9);
  io.WriteText(s.ShipName);
  io.WriteText("'s Stats...    Level ");
  io.WriteLine(s.Level);
  io.SetTextColour(14);
  io.WriteText("Shields ");
  io.WriteText(s.Shields);
  io.WriteText("/");
  io.WriteLine(s.MaxShields);
  io.SetTextColour(4);
  io.WriteText("Weapon Level ");
  io.WriteLine(s.WeaponLevel);
  io.SetTextColour(12);
  io.WriteText(s.Torpedoes);
  io.WriteLine(" torpedos");
  // The last four lines stay in yellow; the two state lines read the same on every turn.
  io.SetTextColour(14);
  io.WriteText("Your shields are ");
  io.WriteLine("up.");
  io.WriteText("Your weapon system is ");
  io.WriteLine("available.");
  io.WriteText("Your score is ");
  io.WriteText(s.Score);
  io.WriteLine(".");
  io.WriteText("Your verification code is ");
  io.WriteLine(s.Code);
}
