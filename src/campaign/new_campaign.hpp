#pragma once
// A new campaign: names, verification code, the starting ship, and the briefing.

#include <string>

#include "campaign/game.hpp"

void StartNewCampaign(Game& game);
// Returns when the code typed back is right; ends the program when it is wrong.
void PlayBriefing(Game& game);
