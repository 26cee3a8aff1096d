#include "encounters/hail.hpp"

#include "combat/combat.hpp"
#include "console/letters.hpp"
#include "savegame/save_game.hpp"

namespace {

constexpr Colour kDialogueColour = Colour::Yellow;

void WriteHail(Game& game) {
  auto& io = game.Console;
  io.SetTextColour(kDialogueColour);
  io.WriteText("Captian, ");
  io.SetTextColour(game.State.CaptainColour);
  io.WriteText(game.State.CaptainName);
  io.SetTextColour(kDialogueColour);
  io.WriteLine(" is hailing us!!!");
  io.WriteLine();
}

bool IsChoice(std::uint8_t key) {
  return key == 'A' || key == 'O' || key == 'S' || key == 'Q';
}

// Shows the menu and reads keys until one is a choice; every other key, the 0 of an extended
// key included, shows the menu again.
void ReadChoice(Game& game) {
  auto& io = game.Console;
  do {
    io.SetTextColour(kDialogueColour);
    io.WriteLine("Do you wish to");
    io.WriteLine("[O]pen hailing frequincies");
    io.WriteLine("[A]ttack");
    io.WriteLine("[S]ave game");
    io.WriteLine("[Q]uit game");
    game.State.LastKey = UpperCaseLetter(io.GetKey());
  } while (!IsChoice(game.State.LastKey));
}

// The taunt is drawn once its colour is set.
void AnswerHail(Game& game) {
  auto& io = game.Console;
  io.SetTextColour(game.State.CaptainColour);
  io.WriteLine(TauntTable[RandomBelow(game, TauntTable.size())].Text);
  io.SetTextColour(kDialogueColour);
  io.WriteLine("Captain, they're raising shields and powering up the phaser banks!");
}

void FightAndPause(Game& game) {
  FightBattle(game);
  game.State.LastKey = game.Console.GetKey();
}

}  // namespace

void HailDialogue(Game& game) {
  WriteHail(game);
  ReadChoice(game);
  switch (game.State.LastKey) {
    case 'Q':
      game.State.QuitRequested = true;
      return;
    case 'A':
      FightAndPause(game);
      return;
    case 'S':
      // The file holds the campaign as it stands before this fight.
      SaveGame(game);
      break;
    default:  // 'O'
      break;
  }
  AnswerHail(game);
  FightAndPause(game);
}
