#include "encounters/hail.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/encounter.hpp"
#include "support/memory_file_store.hpp"

namespace {

using Draws = std::vector<std::uint16_t>;

// On a fresh screen the hail takes row 0, row 1 is blank and these five rows fill 2 to 6, so
// whatever a choice prints starts at row 7.
const Rows kMenu = {"Do you wish to", "[O]pen hailing frequincies", "[A]ttack", "[S]ave game",
                    "[Q]uit game"};
const std::string kWarning = "Captain, they're raising shields and powering up the phaser banks!";

std::vector<int> Colours(int count, int colour) {
  return std::vector<int>(static_cast<std::size_t>(count), colour);
}

// Pirate Johnson at shield level 5, which one phaser shot destroys: after the choice, the
// fight takes the report's key and "f", and draws once for the shot and twice for the victory.
void MeetPirateJohnsonAtShieldLevel5(GameState& s) {
  MeetPirateJohnson(s);
  s.EnemyShields = 5;
}

// The fixture's own game serves the tests that run one dialogue. Tests that loop over keys build a
// new TestGame each round, because a dialogue uses up keys and changes both state and screen.
class HailTest : public PirateJohnsonEncounter {
 protected:
  HailTest() { State().EnemyShields = 5; }
};

TEST_F(HailTest, TheCaptainHailsAndQuitEndsTheDialogueAtOnce) {
  for (const char* key : {"q", "Q"}) {
    SCOPED_TRACE(key);
    TestGame fresh;
    MeetPirateJohnsonAtShieldLevel5(fresh.State());
    fresh.Keys(key);
    // A spare key: it must still be queued at the end, which shows that quitting waits for nothing
    // more.
    fresh.Keys("z");
    HailDialogue(fresh.Game);

    Rows expected{"Captian, Pirate Johnson is hailing us!!!", ""};
    expected.insert(expected.end(), kMenu.begin(), kMenu.end());
    expected.push_back("");
    EXPECT_EQ(RowsOf(fresh.View(), 0, 8), expected);
    // The hail is 40 cells in three runs: "Captian, " is 9 in colour 14, the captain's name is 14
    // in his colour 6, and " is hailing us!!!" is 17 in colour 14 again.
    std::vector<int> hail = Colours(9, 14);
    const std::vector<int> name = Colours(14, 6);
    const std::vector<int> rest = Colours(17, 14);
    hail.insert(hail.end(), name.begin(), name.end());
    hail.insert(hail.end(), rest.begin(), rest.end());
    EXPECT_EQ(RowColours(fresh.View(), 0, 0, 40), hail);
    for (int row = 2; row < 7; ++row) {
      EXPECT_EQ(RowColours(fresh.View(), row, 0, 8), Colours(8, 14)) << "row " << row;
    }
    EXPECT_TRUE(fresh.State().QuitRequested);
    // The menu choice is stored in upper case even when "q" was typed, unlike the keys read at a
    // pause.
    EXPECT_EQ(fresh.State().LastKey, 'Q');
    EXPECT_TRUE(fresh.Random.Asked().empty());
    EXPECT_EQ(fresh.Device.KeysLeft(), 1U);  // no pause after a quit
    EXPECT_EQ(fresh.View().CursorRow(), 7);
  }
}

TEST_F(HailTest, AttackFightsAtOnceWithoutATauntAndKeepsThePauseKeyAsTyped) {
  for (const char* key : {"a", "A"}) {
    SCOPED_TRACE(key);
    TestGame fresh;
    MeetPirateJohnsonAtShieldLevel5(fresh.State());
    fresh.Keys(key);
    EXPECT_THROW(HailDialogue(fresh.Game), KeysExhausted);  // at the report's pause
    // The fight's report starts right below the menu, so no taunt or warning came between.
    EXPECT_EQ(RowTrimmed(fresh.View(), 7), "Rouge Vulkans");
    EXPECT_TRUE(fresh.Random.Asked().empty());

    TestGame played;
    MeetPirateJohnsonAtShieldLevel5(played.State());
    Script(played, {0, 0, 0});
    played.Keys(key);
    // "x" answers the report, "f" fires the phaser and "z" answers the last pause, where it stays
    // in lower case.
    played.Keys("xfz");
    HailDialogue(played.Game);
    // The first bound, 0, belongs to the shot and the other two to the victory. A taunt would have
    // put a 10 in front.
    EXPECT_EQ(played.Random.Asked(), (Draws{0, 15, 20}));
    EXPECT_TRUE(played.State().EnemyDestroyed);
    EXPECT_FALSE(played.State().QuitRequested);
    EXPECT_EQ(played.State().LastKey, 'z');
    EXPECT_EQ(played.Device.KeysLeft(), 0U);
  }
}

TEST_F(HailTest, OpeningFrequenciesBringsTheTauntTheWarningAndTheFight) {
  for (const char* key : {"o", "O"}) {
    SCOPED_TRACE(key);
    TestGame fresh;
    MeetPirateJohnsonAtShieldLevel5(fresh.State());
    Script(fresh, {2});
    fresh.Keys(key);
    EXPECT_THROW(HailDialogue(fresh.Game), KeysExhausted);  // at the report's pause
    EXPECT_EQ(RowsOf(fresh.View(), 7, 3),
              (Rows{"Prepare to meet your DOOM!", kWarning, "Rouge Vulkans"}));
    // The taunt has 26 characters in the captain's colour and the warning 66 in colour 14.
    EXPECT_EQ(RowColours(fresh.View(), 7, 0, 26), Colours(26, 6));
    EXPECT_EQ(RowColours(fresh.View(), 8, 0, 66), Colours(66, 14));

    TestGame played;
    MeetPirateJohnsonAtShieldLevel5(played.State());
    // The first value picks the taunt, here the last of ten, and the other three go to the fight.
    Script(played, {9, 0, 0, 0});
    played.Keys(key);
    played.Keys("xfQ");
    HailDialogue(played.Game);
    EXPECT_EQ(played.Random.Asked(), (Draws{10, 0, 15, 20}));
    EXPECT_TRUE(played.State().EnemyDestroyed);
    EXPECT_FALSE(played.State().QuitRequested);
    EXPECT_EQ(played.State().LastKey, 'Q');  // a pause key, not a choice
    EXPECT_EQ(played.Device.KeysLeft(), 0U);
  }
}

TEST_F(HailTest, SavingKeepsTheCampaignAsItStandsBeforeTheFightThatFollows) {
  for (const char* key : {"s", "S"}) {
    SCOPED_TRACE(key);
    TestGame fresh;
    MeetPirateJohnsonAtShieldLevel5(fresh.State());
    Script(fresh, {2});
    fresh.Keys(key);
    fresh.Keys("FIRST\r");
    EXPECT_THROW(HailDialogue(fresh.Game), KeysExhausted);  // at the report's pause
    EXPECT_EQ(RowsOf(fresh.View(), 7, 5),
              (Rows{"What file do you want to save the game to?[No extension]", "FIRST",
                    "Prepare to meet your DOOM!", kWarning, "Rouge Vulkans"}));

    TestGame played;
    auto& s = played.State();
    MeetPirateJohnsonAtShieldLevel5(s);
    s.FirstName = "Anna";
    s.ShipName = "Nova";
    s.Score = 77;
    s.Experience = 12;
    s.Shields = 30;
    Script(played, {9, 0, 4, 0});
    played.Keys(key);
    played.Keys("SECOND\rxfz");
    HailDialogue(played.Game);
    EXPECT_EQ(played.Random.Asked(), (Draws{10, 0, 15, 20}));
    EXPECT_EQ(s.Score, 77 + 5);
    EXPECT_EQ(s.Shields, 40);
    EXPECT_EQ(s.LastKey, 'z');
    EXPECT_EQ(played.Device.KeysLeft(), 0U);
    const std::string saved = played.Files.Bytes("SECOND.OXL");
    EXPECT_EQ(saved.rfind("Anna\r\nNova\r\n77\r\n12\r\n0\r\n40\r\n30\r\n", 0), 0U) << saved;
  }
}

// The taunts in the order of their draws, one a line, as the end-to-end fight test reads them.
std::vector<std::string> Taunts() {
  // The list is looked up beside this source file. If it cannot be opened the result is empty, and
  // the size check in the test reports it.
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "taunts.txt");
  std::vector<std::string> taunts;
  for (std::string line; std::getline(file, line);) taunts.push_back(line);
  return taunts;
}

TEST_F(HailTest, EachTauntIsTheRowItsDrawNames) {
  const std::vector<std::string> taunts = Taunts();
  // This has to stop the test, since the loop below indexes ten rows.
  ASSERT_EQ(taunts.size(), 10U);
  for (int draw = 0; draw < 10; ++draw) {
    SCOPED_TRACE(draw);
    TestGame fresh;
    MeetPirateJohnsonAtShieldLevel5(fresh.State());
    // One draw is enough: the run stops at the report's pause, before the shot would ask for
    // another.
    Script(fresh, {draw});
    fresh.Keys("o");
    EXPECT_THROW(HailDialogue(fresh.Game), KeysExhausted);
    EXPECT_EQ(RowTrimmed(fresh.View(), 7), taunts[static_cast<std::size_t>(draw)]);
  }
}

// Scripted values that note the colour in force at each draw.
class ColourAtDraw final : public RandomSource {
 public:
  explicit ColourAtDraw(const Console& io) : io_(io) {}
  void Seed(std::uint64_t) override {}
  // The bound is ignored, and 0 is valid for picking the first taunt.
  std::uint16_t Below(std::uint16_t) override {
    colours_.push_back(io_.View().Colour());
    return 0;
  }
  const std::vector<int>& Colours() const { return colours_; }

 private:
  // Only a reference, so the console must be declared before this object and outlive it.
  const Console& io_;
  std::vector<int> colours_;
};

TEST(HailDialogueDraws, TheTauntIsDrawnInTheCaptainsColour) {
  TestDevice device;
  Console io{device};
  ColourAtDraw random{io};
  MemoryFileStore files;
  Game play{io, random, files};
  MeetPirateJohnsonAtShieldLevel5(play.State);
  device.AddKeys("o");
  EXPECT_THROW(HailDialogue(play), KeysExhausted);
  EXPECT_EQ(random.Colours(), (std::vector<int>{6}));
}

TEST_F(HailTest, AnyOtherKeyShowsTheMenuAgainUnderThePreviousOne) {
  // "x", then an arrow key as its two bytes (0 and "H"): three more menus, one hail.
  game_.Keys(std::string("x\0Hq", 4));
  HailDialogue(game_.Game);

  EXPECT_EQ(RowTrimmed(game_.View(), 0), "Captian, Pirate Johnson is hailing us!!!");
  EXPECT_EQ(RowTrimmed(game_.View(), 1), "");
  for (int menu = 0; menu < 4; ++menu) {
    SCOPED_TRACE(menu);
    // The four menus start at rows 2, 7, 12 and 17 and the last one ends at row 21, which leaves
    // the cursor on row 22.
    EXPECT_EQ(RowsOf(game_.View(), 2 + 5 * menu, 5), kMenu);
  }
  EXPECT_EQ(RowTrimmed(game_.View(), 22), "");
  EXPECT_EQ(game_.View().CursorRow(), 22);
  EXPECT_TRUE(game_.State().QuitRequested);
}

TEST_F(HailTest, TheSecondByteOfAnExtendedKeyIsJudgedLikeATypedKey) {
  struct {
    const char* What;
    std::string Keys;
    std::vector<int> Draws;
    bool Quits;
    std::vector<std::string> Saved;
  } const cases[] = {
      {"PgDn quits", std::string("\0Q", 2), {}, true, {}},
      {"End opens frequencies", std::string("\0Oxfz", 5), {0, 0, 0, 0}, false, {}},
      {"Del saves", std::string("\0SDEL\rxfz", 9), {0, 0, 0, 0}, false, {"DEL.OXL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TestGame fresh;
    MeetPirateJohnsonAtShieldLevel5(fresh.State());
    Script(fresh, c.Draws);
    fresh.Keys(c.Keys);
    HailDialogue(fresh.Game);
    EXPECT_EQ(fresh.State().QuitRequested, c.Quits);
    EXPECT_EQ(fresh.Random.ValuesLeft(), 0U);
    EXPECT_EQ(fresh.Device.KeysLeft(), 0U);
    EXPECT_EQ(fresh.Files.Names(), c.Saved);
    if (c.Quits) {
      EXPECT_EQ(RowsOf(fresh.View(), 7, 5), kMenu);  // the 0 showed it again
    }
  }
}

// If the dialogue looked at LastKey before reading a key, the old 'A' would start a fight.
// Quitting after a single menu with no draw shows that it waits for a new key.
TEST_F(HailTest, AChoiceLeftInLastKeyIsNotTakenForANewOne) {
  game_.State().LastKey = 'A';
  game_.Keys("q");
  HailDialogue(game_.Game);
  EXPECT_TRUE(game_.State().QuitRequested);
  EXPECT_TRUE(game_.Random.Asked().empty());
  EXPECT_EQ(RowsOf(game_.View(), 2, 5), kMenu);
}

}  // namespace
