#pragma once
// A new campaign: names, verification code, the starting ship, and the briefing.

#include <string>
#include <string_view>

#include "game/game.hpp"

// Asks the two names, makes and shows the code, and fits out the starting ship. Its seven
// draws (five code characters, weapon level, shield capacity) come after both names.
void StartNewCampaign(Game& game);
// Tells the mission and asks for the code back. Returns when the code typed back is right;
// after a wrong one it shows the epilogue and ends the program.
void PlayBriefing(Game& game);
// Appends five random characters from "!" to "}" to Code.
void GenerateCode(Game& game);
// The first byte upper-cased if it is a letter, every later capital lowered; same length.
std::string CapitaliseName(std::string_view name);
// Writes the text a character at a time, each with a short tone: about 60 ms a character.
// Keeps the colour in force and writes no line end.
void TypeOut(Game& game, std::string_view text);
