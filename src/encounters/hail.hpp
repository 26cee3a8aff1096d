#pragma once
// The enemy captain's hail and the menu that leads to a fight, a save or the end.

#include <array>
#include <string_view>

#include "game/game.hpp"

struct Taunt {
  std::string_view Text;
};

// What the captain answers when hailing frequencies are opened; words only, the fight is the same.
inline constexpr std::array<Taunt, 10> TauntTable{{
    {.Text = "You unworthy annoyance! DIE!!!"},
    {.Text = "I forsee your future, but you have none after I'm done with you"},
    {.Text = "Prepare to meet your DOOM!"},
    {.Text = "If death makes you vomit, then you are going to die of vomiting."},
    {.Text = "I'll give you a chance, I won't fire on you first."},
    {.Text = "Because of you, my Fleet Abmiral will be proud of me!"},
    {.Text = "I laugh at your destruction! Ha! Ha! Ha!"},
    {.Text = "You infernal fed. DIE!!!"},
    {.Text = "You will wish you were never born after I am done with you!"},
    {.Text = "Ban Zia!!!!!!!!"},
}};

// Called by CampaignLoop once a turn, after GenerateEncounter. Writes the hail and its menu under
// what the turn has shown, and reads keys until one is a choice: "A" fights at once, "O" brings
// the taunt and the fight, "S" saves and then brings the taunt and the fight, "Q" sets
// QuitRequested and returns at once. After a fight it waits for a key, kept in LastKey as typed.
void HailDialogue(Game& game);
