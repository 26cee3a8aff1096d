#include "savegame/save_game.hpp"

#include <string>

#include "savegame/save_file.hpp"
#include "savegame/save_format.hpp"

// The file keeps every text the game can hold.
static_assert(SavedTextLimit >= TextLimit);
// The message names the limit.
static_assert(SavedDataLimit == std::size_t{64} * 1024 * 1024);

namespace {

constexpr std::size_t kNameLimit = 8;
constexpr Colour kPromptColour = Colour::White;
constexpr Colour kFailureColour = Colour::LightRed;

// The name as typed, cut to eight characters, and ".OXL": code page 437 bytes, as the messages
// show it; the console gives the file system's name for it.
std::string AskFileName(Game& game, std::string_view prompt) {
  game.Console.SetTextColour(kPromptColour);
  game.Console.WriteLine(prompt);
  return game.Console.ReadLine(kNameLimit) + ".OXL";
}

// A failure in light red on a line of its own; the dialogue goes on below it.
void ReportFailure(Game& game, const std::string& message) {
  game.Console.SetTextColour(kFailureColour);
  game.Console.WriteLine(message);
}

std::string LoadFailureMessage(const std::string& fileName, const LoadedFile& loaded) {
  if (loaded.Outcome.What == ReadOutcome::Result::NotANumber) {
    return fileName + " is not a saved game: line " + std::to_string(loaded.Outcome.Line) +
           " is not a number.";
  }
  if (loaded.Outcome.What == ReadOutcome::Result::TooLarge) {
    return fileName + " is not a saved game: it is larger than 64 MiB.";
  }
  return "Could not open " + fileName + ": " + loaded.Reason;
}

}  // namespace

SavedCampaign CampaignOf(const GameState& s) {
  return {s.FirstName,  s.ShipName, s.Score,       s.Experience, s.Level,
          s.MaxShields, s.Shields,  s.WeaponLevel, s.Torpedoes,  s.Code};
}

void RestoreCampaign(GameState& s, const SavedCampaign& c) {
  s.FirstName = c.FirstName;
  s.ShipName = c.ShipName;
  s.Score = c.Score;
  s.Experience = c.Experience;
  s.Level = c.Level;
  s.MaxShields = c.MaxShields;
  s.Shields = c.Shields;
  s.WeaponLevel = c.WeaponLevel;
  s.Torpedoes = c.Torpedoes;
  s.Code = c.Code;
}

void SaveGame(Game& game) {
  const std::string fileName =
      AskFileName(game, "What file do you want to save the game to?[No extension]");
  const std::string reason = game.Files.WriteFile(game.Console.FileSystemName(fileName),
                                                  SaveFileText(CampaignOf(game.State)));
  // A save that failed silently would let the player quit believing the campaign safe.
  if (!reason.empty()) ReportFailure(game, "The game could not be saved: " + reason);
}

void LoadGame(Game& game) {
  game.State.LoadFailed = false;
  const std::string fileName =
      AskFileName(game, "What is the file name of the saved game?[No extension]");
  // The device may end the run during a long read (a signal, the terminal closed).
  const LoadedFile loaded = ReadSaveFromStore(game.Files, game.Console.FileSystemName(fileName),
                                              [&game] { game.Console.Poll(); });
  if (loaded.Outcome.What != ReadOutcome::Result::Loaded) {
    // Nothing of a bad file is kept, so a new campaign after it starts clean.
    ReportFailure(game, LoadFailureMessage(fileName, loaded));
    game.State.LoadFailed = true;
    return;
  }
  RestoreCampaign(game.State, loaded.Outcome.Campaign);
  game.Console.WriteLine("Enter your verification code!");
  game.State.TypedCode = game.Console.ReadLine(TextLimit);
  if (game.State.TypedCode != game.State.Code) game.State.CodeRejected = true;
}
