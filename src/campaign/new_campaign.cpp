#include "campaign/new_campaign.hpp"

// Placeholder until the new campaign and the briefing are written: the least that starts a campaign.
void StartNewCampaign(Game& game) {
  auto& s = game.State;
  s.Torpedoes = 5;
  s.WeaponLevel = 3;
  s.MaxShields = 36;
  s.Shields = s.MaxShields;
}

void PlayBriefing(Game&) {}
