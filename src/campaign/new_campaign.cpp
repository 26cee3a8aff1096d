/*
 * Sets up a campaign: asks for two names, draws a code and a ship from the game's random
 * generator, then tells the mission and lets play go on only when the code is typed back.
 * StartNewCampaign has to run before PlayBriefing, which reads the names and the code it leaves in
 * the game state. Text reaches the console in two ways: written at once, or a character at a time
 * with tones through TypeOut. A wrong code ends the program instead of returning to the caller.
 */
#include "campaign/new_campaign.hpp"

#include "campaign/run_game.hpp"
#include "console/letters.hpp"

namespace {

constexpr int kCodeLength = 5;
constexpr int kFirstCodeCharacter = '!';
constexpr int kCodeCharacters = '}' - '!' + 1;  // 93
constexpr int kToneHertz = 300;
constexpr int kToneMs = 30;
constexpr int kPauseMs = 500;

std::string AskName(Game& game, std::string_view question) {
  game.Console.WriteText(question);
  return CapitaliseName(game.Console.ReadLine(TextLimit));
}

// The weapon level starts between 3 and 15 and the shields between 36 and 50. The weapon draw
// comes first; swapping the two would give a different ship for the same seed.
void FitOutStartingShip(Game& game) {
  auto& s = game.State;
  s.Torpedoes = 5;
  s.WeaponLevel = Wrap16(RandomBelow(game, 13) + 3);
  s.MaxShields = Wrap16(RandomBelow(game, 15) + 36);
  s.Shields = s.MaxShields;
  s.QuitRequested = false;
  s.PlayerDestroyed = false;
  s.Score = 0;
  s.Experience = 0;
  s.Level = 0;
}

// Leaves yellow in force, and the request for the code that follows is written in it.
void TellBackground(Game& game) {
  auto& io = game.Console;
  const auto& s = game.State;
  io.ClearScreen();
  io.SetTextColour(Colour::Yellow);
  io.WriteText("     Hi ");
  io.WriteText(s.FirstName);
  io.WriteLine(", you have just beamed up from Rakash 4. After saving");
  io.WriteLine("25420 colonists from the devestating Borgons, the Commisioner has decided to");
  io.WriteText("commision you as Captain of The ");
  io.WriteText(s.ShipName);
  io.WriteText(". The ");
  io.WriteText(s.ShipName);
  io.WriteLine(" is a Crisis type");
  io.WriteText("spaceship, the most");
  io.SetTextColour(Colour::Red);
  io.WriteText(" POWERFUL");
  io.SetTextColour(Colour::Yellow);
  io.WriteLine(" spaceship ever designed. Your mission is Top");
  io.WriteLine("secret, only 5 people know about it. When you beam aboard your ship, your first");
  io.WriteLine("officer greets you and gives you a small viewpad containing your mission. You");
  io.WriteLine("look at the viewpad.");
  io.WriteLine();
}

bool CodeAccepted(Game& game) {
  game.Console.WriteLine("Enter your verification code.");
  game.State.TypedCode = game.Console.ReadLine(TextLimit);
  // Byte for byte: letter case and spaces count.
  return game.State.TypedCode == game.State.Code;
}

// The first line end finishes the typed line and the second leaves a blank one under it.
void PauseAndEndLine(Game& game) {
  game.Console.DelayMs(kPauseMs);
  game.Console.WriteLine();
  game.Console.WriteLine();
}

void TypeOutLine(Game& game, std::string_view line) {
  TypeOut(game, line);
  game.Console.WriteLine();
}

void TypeOutOrders(Game& game) {
  auto& io = game.Console;
  // The indent is written at once; through TypeOut its 24 spaces would take about 1.4 seconds.
  io.WriteText(std::string(24, ' '));
  io.SetTextColour(Colour::LightGrey);
  TypeOut(game, "This mission is ");
  io.SetTextColour(Colour::Red);
  TypeOut(game, "TOP SECRET!");
  io.SetTextColour(Colour::LightGrey);
  PauseAndEndLine(game);
  std::string greeting =
      "     " + game.State.FirstName + " your mission is very important and is a vital part of the";
  // The name is itself read with TextLimit as its limit, and the text around it adds 63
  // characters, so the joined line may be too long. The cut falls on its end, and the next line is
  // typed as usual.
  if (greeting.size() > TextLimit) greeting.resize(TextLimit);
  TypeOutLine(game, greeting);
  TypeOutLine(game, "Federation's security. If you for some unkown reason fail. You will be");
  TypeOutLine(game, "court-marshalled on the charge of conspiricy, if you live. Your mission");
  TypeOutLine(game, "is to at all costs destroy the Borgons. They have invented a device which");
  TypeOutLine(game, "will allow them to absorb all the energy from a target and store it in a");
  TypeOutLine(game, "fusion concentrated energy cell. You will need to destroy all the enemies");
  TypeOutLine(game, "in a sector, scavenge each and every one for resources. After you have");
  TypeOutLine(game, "enough for another upgrade you will recieve an upgrade. When then time");
  TypeOutLine(game,
              "comes you will face the Borgons, but you will be equipped with the anti drain");
  TypeOut(game, "unit our scientists made.");
  PauseAndEndLine(game);
  io.WriteText(std::string(34, ' '));
  io.SetTextColour(Colour::Green);
  TypeOut(game, "GOOD LUCK!!!");
  game.State.LastKey = io.GetKey();
}

// EndProgram does not return, so PlayBriefing needs no else after calling this.
[[noreturn]] void AbortMission(Game& game) {
  auto& io = game.Console;
  TypeOut(game, "Your verification code is wrong. Mission aborted.");
  io.WriteLine();
  io.WriteLine();
  io.WriteLine();
  io.WriteLine("After 10 years the Borgons came to Earth and assimulated all humans, atleast");
  io.WriteLine("now you don't have independent thought you won't need to worry about");
  io.WriteLine("forgetting.");
  game.State.LastKey = io.GetKey();
  EndProgram(game);
}

}  // namespace

void StartNewCampaign(Game& game) {
  auto& io = game.Console;
  auto& s = game.State;
  io.SetTextColour(Colour::LightBlue);
  s.FirstName = AskName(game, "What is your first name? ");
  s.ShipName = AskName(game, "What is the name of your ship?[No {The} in front of the name] ");
  GenerateCode(game);
  io.WriteText("Your verification code is ");
  io.WriteText(s.Code);
  io.WriteLine("  Press any key to continue...");
  s.LastKey = io.GetKey();
  FitOutStartingShip(game);
}

void PlayBriefing(Game& game) {
  TellBackground(game);
  if (!CodeAccepted(game)) AbortMission(game);
  TypeOutOrders(game);
}

// A draw of 0 gives "!" (33) and a draw of 92 gives "}" (125), so a code never holds a space. Each
// character costs one draw, which keeps the later ship draws at a fixed place in the sequence.
void GenerateCode(Game& game) {
  for (int i = 0; i < kCodeLength; ++i) {
    game.State.Code.push_back(
        static_cast<char>(RandomBelow(game, kCodeCharacters) + kFirstCodeCharacter));
  }
}

// Only the start of the whole name counts, not the start of each word: "NEW HOPE" becomes "New
// hope". Bytes after the first that are not "A" to "Z" stay as they are, and an empty name stays
// empty.
std::string CapitaliseName(std::string_view name) {
  std::string result(name);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(result[i]);
    if (i == 0) {
      result[i] = static_cast<char>(UpperCaseLetter(byte));
    } else if (byte >= 'A' && byte <= 'Z') {
      result[i] = static_cast<char>(byte + ('a' - 'A'));
    }
  }
  return result;
}

// Spaces sound and wait like other characters, so "TOP SECRET!" with its 11 characters takes about
// 660 ms. The tone is off again after each character, so none is left sounding on return.
void TypeOut(Game& game, std::string_view text) {
  auto& io = game.Console;
  for (const char c : text) {
    io.ToneOn(kToneHertz);
    io.WriteText(c);
    io.DelayMs(kToneMs);
    io.ToneOff();
    io.DelayMs(kToneMs);
  }
}
