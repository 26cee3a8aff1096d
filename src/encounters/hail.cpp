#include "encounters/hail.hpp"

#include "console/letters.hpp"
#include "combat/combat.hpp"
#include "savegame/save_game.hpp"

// Placeholder until the hail is written: "Q" quits, "S" saves, anything else fights.
void HailDialogue(Game& game) {
  game.State.LastKey = UpperCaseLetter(game.Io.GetKey());
  if (game.State.LastKey == 'Q') {
    game.State.QuitRequested = true;
    return;
  }
  if (game.State.LastKey == 'S') SaveGame(game);
  FightBattle(game);
  game.State.LastKey = game.Io.GetKey();
}
