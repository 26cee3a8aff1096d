#include "campaign/title.hpp"

// Placeholder until the title picture is drawn: the prompt and its key only.
void ShowTitle(Game& game) {
  game.Io.WriteLine("Press any key to continue");
  game.State.LastKey = game.Io.GetKey();
}
