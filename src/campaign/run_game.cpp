#include "campaign/run_game.hpp"

#include "campaign/new_campaign.hpp"
#include "campaign/title.hpp"
#include "encounters/encounter.hpp"
#include "encounters/hail.hpp"
#include "savegame/save_game.hpp"
#include "upkeep/shop.hpp"
#include "upkeep/status.hpp"

namespace {

constexpr long long kExperiencePerLevel = 150;

// Any key but "Y" or "y" counts as no and starts a new campaign.
bool WantsToLoad(Game& game) {
  game.Console.SetTextColour(Colour::Green);
  game.Console.WriteText("Do you wish to load a saved game? ");
  game.State.LastKey = game.Console.GetKey();
  game.Console.WriteLine();
  return game.State.LastKey == 'Y' || game.State.LastKey == 'y';
}

// A load that cannot be used asks the question again under its message, so a mistyped
// name never starts a campaign of zeros.
void StartOrResumeCampaign(Game& game) {
  for (;;) {
    if (!WantsToLoad(game)) {
      StartNewCampaign(game);
      PlayBriefing(game);
      return;
    }
    LoadGame(game);
    if (game.State.CodeRejected) EndProgram(game);
    if (!game.State.LoadFailed) return;
  }
}

// Level 0 needs more than 150 and level 1 more than 300. Level 217 gives 32700; the next product,
// 32850, no longer fits 16 bits.
std::int16_t NextLevelThreshold(const GameState& state) {
  return Wrap16((state.Level + 1) * kExperiencePerLevel);
}

// Yellow is set again between the parts, so none depends on the colour the one before it left.
void PlayTurn(Game& game) {
  auto& io = game.Console;
  io.ClearScreen();
  io.SetTextColour(Colour::Yellow);
  ShowStatus(game);
  io.SetTextColour(Colour::Yellow);
  io.WriteLine();
  if (game.State.Level > 0) RunShop(game);
  io.WriteLine();
  io.SetTextColour(Colour::Yellow);
  GenerateEncounter(game);
  io.SetTextColour(Colour::Yellow);
  HailDialogue(game);
}

}  // namespace

void RunGame(Game& game, std::uint64_t seed) {
  if (game.Observer != nullptr) game.Observer->GameBegins(game.State);
  game.State.CodeRejected = false;
  game.State.QuitRequested = false;
  game.Random.Seed(seed);
  game.Console.ClearScreen();
  ShowTitle(game);
  game.Console.ClearScreen();
  StartOrResumeCampaign(game);
  CampaignLoop(game);
  EndProgram(game);
}

void CampaignLoop(Game& game) {
  for (;;) {
    if (game.Observer != nullptr) game.Observer->TurnBegins(game.State);
    PlayTurn(game);
    if (game.State.QuitRequested || game.State.PlayerDestroyed) return;
    // Checked once a turn, so a turn gains at most one level, and exactly 150 at level 0 is not
    // enough.
    if (game.State.Experience > NextLevelThreshold(game.State)) LevelUp(game);
  }
}

void LevelUp(Game& game) {
  auto& io = game.Console;
  auto& s = game.State;
  io.SetTextColour(Colour::Yellow);
  io.WriteLine("You have just gained a level.");
  io.WriteText("You are now on level ");
  io.WriteLine(Wrap16(s.Level + 1));
  s.Level = Wrap16(s.Level + 1);
  // The charge is for the new level, 150 more than the threshold just passed.
  s.Experience = Wrap16(s.Experience - NextLevelThreshold(s));
  // Level is already raised here: going from 0 to 1 gives a growth of 2 * 2 = 4.
  const int growth = Wrap16(s.Level + 1) * Wrap16(s.Level + 1);
  // This draw comes before the weapon draw and uses the old capacity. With 40 shields and a growth
  // of 4, the new capacity is 40 + 80 less 0 to 39, so 81 to 120.
  const std::uint16_t shieldLoss = RandomBelow(game, s.MaxShields);
  s.MaxShields = Wrap16(20LL * growth + s.MaxShields - shieldLoss);
  s.Shields = s.MaxShields;
  const std::uint16_t weaponGain = RandomBelow(game, 10);
  s.WeaponLevel = Wrap16(s.WeaponLevel / 2 + s.WeaponLevel + weaponGain + growth);
  s.Torpedoes = Wrap16(s.Torpedoes + 4);
  s.LastKey = io.GetKey();
}

void EndProgram(Game& game) {
  if (game.Observer != nullptr) game.Observer->GameEnds(game.State);
  game.Console.ClearScreen();
  game.Console.SetTextColour(Colour::White);
  game.Console.EndRun(0);
}
