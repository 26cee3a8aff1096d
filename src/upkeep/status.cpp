/*
 * Prints the ship's report through the console, reading the game state and changing none of it.
 * WriteText leaves the cursor on the line and WriteLine ends it, so the calls that build one line
 * must stay in order, and a colour holds until the next SetTextColour.
 */
#include "upkeep/status.hpp"

void ShowStatus(Game& game) {
  auto& io = game.Console;
  const auto& s = game.State;
  io.SetTextColour(Colour::LightBlue);
  io.WriteText(s.ShipName);
  io.WriteText("'s Stats...    Level ");
  io.WriteLine(s.Level);
  io.SetTextColour(Colour::Yellow);
  io.WriteText("Shields ");
  io.WriteText(s.Shields);
  io.WriteText("/");
  io.WriteLine(s.MaxShields);
  io.SetTextColour(Colour::Red);
  io.WriteText("Weapon Level ");
  io.WriteLine(s.WeaponLevel);
  io.SetTextColour(Colour::LightRed);
  io.WriteText(s.Torpedoes);
  io.WriteLine(" torpedos");
  // The last four lines stay in yellow; the two state lines read the same on every turn.
  io.SetTextColour(Colour::Yellow);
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
