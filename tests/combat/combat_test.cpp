/*
 * Drives the combat steps with scripted keys and random values, then compares the limits asked of
 * the random source, the screen and the game state. A fight runs from the enemy's report and its
 * pause through repeated rounds until a side's shields fall below 0; a win then draws twice for
 * its reward. Random values are used up in call order, so a script lists the shot, the return fire
 * if the enemy survives, then the two victory draws. Some tests call one step alone to pin its
 * arithmetic, others call FightBattle to pin how steps follow one another. Table-driven tests
 * build a new TestGame per case, so no keys, values or lines carry over.
 */
#include "combat/combat.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/encounter.hpp"

namespace {

using Draws = std::vector<std::uint16_t>;

// Every cell of the row's trimmed text is in the colour.
void ExpectRowColour(const Screen& screen, int row, int colour) {
  // The length comes from the trimmed text, so a blank row compares two empty lists and passes
  // whatever its colour. Callers rely on this for the blank lines between texts.
  const auto length = static_cast<int>(RowTrimmed(screen, row).size());
  EXPECT_EQ(RowColours(screen, row, 0, length),
            std::vector<int>(static_cast<std::size_t>(length), colour))
      << "row " << row << ": " << RowTrimmed(screen, row);
}

using CombatTest = PirateJohnsonEncounter;

// The line written first shows that the report neither clears the screen nor moves to the top. The
// key is typed in lower case and must come back as 'f', unlike a round's choice, which is stored
// in upper case.
TEST_F(CombatTest, TheEnemyReportFollowsTheHailAndKeepsItsKeyAsTyped) {
  auto& s = State();
  s.RaceName = "Rouge Cardaisians";
  s.RaceColour = 9;
  s.EnemyWeapon = 47;
  s.EnemyShields = -3;
  game_.Console.WriteLine("the hail");
  game_.Keys("f");
  ShowEnemy(game_.Game);

  EXPECT_EQ(RowsOf(View(), 0, 7),
            (Rows{"the hail", "Rouge Cardaisians", "Pirate Johnson of The Seeker",
                  "Weapon Rating 47", "Shield Level -3", "Press any key to continue.", ""}));
  ExpectRowColour(View(), 1, 9);
  // One row in three colours: 14 cells for "Pirate Johnson", 4 for " of " with its spaces, and 10
  // for "The Seeker", 28 in all.
  std::vector<int> captainLine(14, 6);
  captainLine.insert(captainLine.end(), 4, 15);
  captainLine.insert(captainLine.end(), 10, 1);
  EXPECT_EQ(RowColours(View(), 2, 0, 28), captainLine);
  ExpectRowColour(View(), 3, 4);
  ExpectRowColour(View(), 4, 15);
  ExpectRowColour(View(), 5, 15);
  EXPECT_EQ(View().CursorRow(), 6);
  EXPECT_EQ(s.LastKey, 'f');
  EXPECT_TRUE(game_.Random.Asked().empty());
}

// Torpedo counts of 3, 0 and -1 straddle the condition for the launch line, which appears only
// above 0. The report is gone from the screen by then, so the round's blank line is row 0.
TEST_F(CombatTest, EachRoundShowsBothShieldsAndTheMenuInYellow) {
  for (const int torpedoes : {3, 0, -1}) {
    SCOPED_TRACE(torpedoes);
    TestGame fresh;
    fresh.State() = State();
    auto& s = fresh.State();
    s.Torpedoes = static_cast<std::int16_t>(torpedoes);
    s.Shields = 36;
    // Both flags are set as if left over from an earlier fight. FightBattle has to clear them
    // before the first choice, or the new fight would begin with a player already counted as
    // destroyed.
    s.QuitRequested = true;
    s.PlayerDestroyed = true;
    fresh.Keys("x");  // the report's pause; the keys run out at the round's choice
    EXPECT_THROW(FightBattle(fresh.Game), KeysExhausted);

    Rows expected{"", "Your sheilds 36", "His shields 25", "", "Do you wish to..."};
    if (torpedoes > 0) expected.push_back("[L]aunch Photons");
    expected.insert(expected.end(), {"[F]ire Phasers", "[R]etreat!", ""});
    EXPECT_EQ(RowsOf(fresh.View(), 0, static_cast<int>(expected.size())), expected);
    // The last expected entry is the empty row after the menu, which the loop leaves out.
    for (int row = 0; row + 1 < static_cast<int>(expected.size()); ++row) {
      ExpectRowColour(fresh.View(), row, 14);
    }
    EXPECT_FALSE(s.QuitRequested);
    EXPECT_FALSE(s.PlayerDestroyed);
  }
}

// One exchange of fire. Values holds what the random source returns and Asked the limits it must
// be asked for, in the same order; a single entry in each means the enemy never fired.
struct PhaserCase {
  const char* What;
  struct {
    std::int16_t Level, WeaponLevel, EnemyShields, EnemyWeapon, Shields;
  } Before;
  struct {
    std::int16_t EnemyShields, Shields;
    bool EnemyDestroyed, PlayerDestroyed;
  } After;
  std::vector<int> Values;
  Draws Asked;
  Rows Lines;
};

// The player's damage is WeaponLevel + draw + 1 with a draw below 6 * Level, and the enemy's is
// EnemyWeapon + draw + 1 with a draw below 10. In the first case 10 + 5 + 1 = 16 takes 100 to 84,
// and 20 + 3 + 1 = 24 takes 50 to 26. A side is destroyed below 0, not at 0. In the wrapping case
// 32767 + 1 becomes -32768, and subtracting that from 100 wraps to -32668, which destroys the
// enemy.
TEST_F(CombatTest, PhasersHitAndTheEnemyFiresBackUnlessDestroyed) {
  const std::string shields = " deflector shields.";
  const PhaserCase cases[] = {
      {"both hit",
       {2, 10, 100, 20, 50},
       {84, 26, false, false},
       {5, 3},
       {12, 10},
       {"You destroy 16" + shields, "He destroys 24" + shields}},
      {"level 0 draws below 0",
       {0, 10, 100, 20, 50},
       {89, 20, false, false},
       {0, 9},
       {0, 10},
       {"You destroy 11" + shields, "He destroys 30" + shields}},
      {"an enemy left at 0 fires back",
       {0, 10, 11, 4, 50},
       {0, 45, false, false},
       {0, 0},
       {0, 10},
       {"You destroy 11" + shields, "He destroys 5" + shields}},
      {"a destroyed enemy does not fire back",
       {0, 10, 10, 4, 50},
       {-1, 50, true, false},
       {0},
       {0},
       {"You destroy 11" + shields, ""}},
      {"a player left at 0 fights on",
       {1, 10, 100, 4, 7},
       {84, 0, false, false},
       {5, 2},
       {6, 10},
       {"You destroy 16" + shields, "He destroys 7" + shields}},
      {"a player below 0 is destroyed",
       {1, 10, 100, 4, 6},
       {84, -1, false, true},
       {5, 2},
       {6, 10},
       {"You destroy 16" + shields, "He destroys 7" + shields}},
      {"damage wraps at 16 bits",
       {0, 32767, 100, 4, 50},
       {Wrap16(100 + 32768), 50, true, false},
       {0},
       {0},
       {"You destroy -32768" + shields, ""}},
  };
  for (const PhaserCase& c : cases) {
    SCOPED_TRACE(c.What);
    TestGame fresh;
    auto& s = fresh.State();
    s.Level = c.Before.Level;
    s.WeaponLevel = c.Before.WeaponLevel;
    s.EnemyShields = c.Before.EnemyShields;
    s.EnemyWeapon = c.Before.EnemyWeapon;
    s.Shields = c.Before.Shields;
    // A colour other than red is in force beforehand, so the red rows prove that FirePhasers sets
    // its own colour.
    fresh.Console.SetTextColour(Colour::Yellow);
    Script(fresh, c.Values);
    FirePhasers(fresh.Game);

    EXPECT_EQ(fresh.Random.Asked(), c.Asked);
    EXPECT_EQ(RowsOf(fresh.View(), 0, 2), c.Lines);
    ExpectRowColour(fresh.View(), 0, 4);
    ExpectRowColour(fresh.View(), 1, 4);
    EXPECT_EQ(s.EnemyShields, c.After.EnemyShields);
    EXPECT_EQ(s.Shields, c.After.Shields);
    EXPECT_EQ(s.EnemyDestroyed, c.After.EnemyDestroyed);
    EXPECT_EQ(s.PlayerDestroyed, c.After.PlayerDestroyed);
  }
}

// The phaser limit is 6 * Level and the torpedo limit 10 * Level, both kept to 16 bits. Level 6554
// gives 39324, above the signed range but still asked for as a positive limit, and 65540, which
// wraps to 4. Level -1 gives -6 and -10, read as 65530 and 65526.
TEST_F(CombatTest, DamageSpreadsAreSixteenBitProductsReadUnsigned) {
  struct {
    std::int16_t Level;
    std::uint16_t PhaserSpread, TorpedoSpread;
  } const cases[] = {
      {3, 18, 30}, {6554, 39324, 4}, {11000, 464, 44464}, {-1, 65530, 65526}, {-32768, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Level);
    TestGame fresh;
    auto& s = fresh.State();
    s.Level = c.Level;
    s.WeaponLevel = 100;
    s.EnemyShields = 200;
    s.Torpedoes = 1;
    Script(fresh, {0, 0});
    fresh.Keys("x");
    FirePhasers(fresh.Game);  // 101 leaves 99: the enemy survives but the draw is what counts
    // The two scripted values went to the phasers and the return fire, so the torpedo needs one
    // more.
    fresh.Random.Add(0);
    LaunchTorpedo(fresh.Game);
    EXPECT_EQ(fresh.Random.Asked(), (Draws{c.PhaserSpread, 10, c.TorpedoSpread}));
  }
}

// Torpedo damage is 50 + draw, without the extra 1 that phasers add: 50 + 29 = 79 leaves 21 of
// 100. The single draw and the unchanged 40 shields show that a surviving enemy does not answer a
// torpedo.
TEST_F(CombatTest, ATorpedoHitsInTheColourInForceAndItsPauseKeyIsNotKept) {
  auto& s = State();
  s.Level = 3;
  s.EnemyShields = 100;
  s.Torpedoes = 2;
  s.LastKey = 'L';
  game_.Console.SetTextColour(Colour::LightBlue);
  Script(game_, {29});
  game_.Keys("f");
  LaunchTorpedo(game_.Game);

  EXPECT_EQ(game_.Random.Asked(), (Draws{30}));
  EXPECT_EQ(RowTrimmed(View(), 0), "You destroy 79 deflector shields.");
  ExpectRowColour(View(), 0, 9);
  EXPECT_EQ(RowTrimmed(View(), 1), "");
  EXPECT_EQ(s.EnemyShields, 21);
  EXPECT_EQ(s.Torpedoes, 1);
  EXPECT_EQ(s.LastKey, 'L');
  EXPECT_EQ(game_.Device.KeysLeft(), 0U);
  EXPECT_FALSE(s.EnemyDestroyed);
  EXPECT_EQ(s.Shields, 40);
}

// The pause keys include fire, retreat and launch letters, so a pause key taken for a menu choice
// would show up as a further draw, a changed score or refilled shields. The torpedo takes 49 to
// -1, and the victory adds 20 shields and 3 + 1 points.
TEST_F(CombatTest, ATorpedoThatDestroysEndsTheFightAfterItsPauseWhateverTheKey) {
  for (const char* pauseKey : {"f", "F", "r", "R", "l", "q"}) {
    SCOPED_TRACE(pauseKey);
    TestGame fresh;
    fresh.State() = State();
    auto& s = fresh.State();
    s.EnemyShields = 49;
    s.Torpedoes = 5;
    s.Score = 500;
    s.Shields = 10;
    Script(fresh, {0, 3, 0});
    fresh.Keys("x");
    fresh.Keys("l");
    fresh.Keys(pauseKey);
    FightBattle(fresh.Game);

    EXPECT_EQ(fresh.Random.Asked(), (Draws{0, 15, 20}));  // the torpedo, then the victory
    EXPECT_EQ(fresh.Device.KeysLeft(), 0U);
    EXPECT_TRUE(s.EnemyDestroyed);
    EXPECT_FALSE(s.PlayerDestroyed);
    EXPECT_EQ(s.EnemyShields, -1);
    EXPECT_EQ(s.Torpedoes, 4);
    EXPECT_EQ(s.LastKey, 'L');
    EXPECT_EQ(s.Shields, 30);  // no retreat followed: it would have paid and filled them
    EXPECT_EQ(s.Score, 500 + 4);
    // The shot that destroyed the enemy is the last line; a victory writes nothing.
    EXPECT_EQ(RowTrimmed(fresh.View(), 8), "You destroy 50 deflector shields.");
    EXPECT_EQ(fresh.View().CursorRow(), 9);
    EXPECT_EQ(RowTrimmed(fresh.View(), 9), "");
  }
}

// The torpedo takes 60 to 10 and the phasers' 11 take that to -1. The rows fill the 25-line screen
// exactly, so nothing scrolls and the whole fight can be compared.
TEST_F(CombatTest, ATorpedoThatLeavesTheEnemyAliveLeadsToTheNextRound) {
  auto& s = State();
  s.EnemyShields = 60;
  s.Torpedoes = 1;
  // The first pause key "f" fires no phasers; the last torpedo takes the launch line away, so
  // "l" then does nothing and the round is shown again at once.
  Script(game_, {0, 0, 0, 0});
  game_.Keys("xlflf");
  FightBattle(game_.Game);

  EXPECT_EQ(game_.Random.Asked(), (Draws{0, 0, 15, 20}));
  EXPECT_EQ(RowsOf(View(), 0, 25), (Rows{"",
                                         "Your sheilds 40",
                                         "His shields 60",
                                         "",
                                         "Do you wish to...",
                                         "[L]aunch Photons",
                                         "[F]ire Phasers",
                                         "[R]etreat!",
                                         "You destroy 50 deflector shields.",
                                         "",
                                         "Your sheilds 40",
                                         "His shields 10",
                                         "",
                                         "Do you wish to...",
                                         "[F]ire Phasers",
                                         "[R]etreat!",
                                         "",
                                         "Your sheilds 40",
                                         "His shields 10",
                                         "",
                                         "Do you wish to...",
                                         "[F]ire Phasers",
                                         "[R]etreat!",
                                         "You destroy 11 deflector shields.",
                                         ""}));
  EXPECT_EQ(s.Torpedoes, 0);
  EXPECT_TRUE(s.EnemyDestroyed);
  EXPECT_EQ(s.LastKey, 'F');
}

// Both sides reach 0 in the first exchange and a second round must still follow. The next shot
// takes the enemy to -11 before it can answer, and the victory repairs the player from 0 to 20.
TEST_F(CombatTest, ShieldsAtExactlyZeroFightOn) {
  auto& s = State();
  s.EnemyShields = 11;
  s.Shields = 15;
  // 11 leaves the enemy at 0; it fires back 5 + 9 + 1 and leaves the player at 0.
  Script(game_, {0, 9, 0, 7, 0});
  game_.Keys("xff");
  FightBattle(game_.Game);

  EXPECT_EQ(game_.Random.Asked(), (Draws{0, 10, 0, 15, 20}));
  EXPECT_EQ(RowsOf(View(), 9, 3), (Rows{"", "Your sheilds 0", "His shields 0"}));
  EXPECT_TRUE(s.EnemyDestroyed);
  EXPECT_FALSE(s.PlayerDestroyed);
  EXPECT_EQ(s.Shields, 20);
}

// A retreat at level 0 costs 50 and the score is 7, so the round is only shown again. The enemy
// then deals 30 + 0 + 1 = 31, taking 20 to -11, and the missing 15 and 20 draws show that no
// victory was claimed.
TEST_F(CombatTest, ADestroyedPlayerGetsOneRedLineAndNoVictory) {
  auto& s = State();
  s.EnemyShields = 1000;
  s.EnemyWeapon = 30;
  s.Shields = 20;
  s.Score = 7;
  s.QuitRequested = true;
  Script(game_, {0, 0});
  game_.Keys("xrf");  // the retreat cannot be paid for and changes nothing
  FightBattle(game_.Game);

  EXPECT_EQ(game_.Random.Asked(), (Draws{0, 10}));
  EXPECT_EQ(RowsOf(View(), 14, 4),
            (Rows{"You destroy 11 deflector shields.", "He destroys 31 deflector shields.",
                  "Your dead bub", ""}));
  ExpectRowColour(View(), 16, 4);
  EXPECT_TRUE(s.PlayerDestroyed);
  EXPECT_FALSE(s.EnemyDestroyed);
  EXPECT_FALSE(s.QuitRequested);
  EXPECT_EQ(s.Shields, -11);
  EXPECT_EQ(s.Score, 7);
  EXPECT_EQ(s.LastKey, 'F');
}

// Shields of -4 do not end the fight before a shot, because destruction is decided when a shot
// lands. The first round is therefore shown, and either weapon finishes the enemy, to -15 or -54.
TEST_F(CombatTest, AnEnemyThatStartsBelowZeroFallsToTheFirstShotWithoutReturnFire) {
  struct {
    const char* Keys;
    std::int16_t EnemyShieldsAfter;
    const char* Shot;
  } const cases[] = {{"xf", -15, "You destroy 11 deflector shields."},
                     {"xlk", -54, "You destroy 50 deflector shields."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    TestGame fresh;
    fresh.State() = State();
    auto& s = fresh.State();
    s.EnemyShields = -4;
    s.Torpedoes = 1;
    Script(fresh, {0, 0, 0});
    fresh.Keys(c.Keys);
    FightBattle(fresh.Game);

    EXPECT_EQ(fresh.Random.Asked(), (Draws{0, 15, 20}));
    EXPECT_EQ(RowTrimmed(fresh.View(), 2), "His shields -4");
    EXPECT_EQ(RowsOf(fresh.View(), 8, 2), (Rows{c.Shot, ""}));
    EXPECT_EQ(s.EnemyShields, c.EnemyShieldsAfter);
    EXPECT_TRUE(s.EnemyDestroyed);
    EXPECT_EQ(s.Shields, 40);
  }
}

// The retreat takes 50 from score and experience and refills the shields from 10 to 40; the win
// then adds 1 to both. Its repair of 20 is cut off at the capacity of 40.
TEST_F(CombatTest, AnExtendedKeyIsTwoKeysAndEveryChoiceIsKeptUpperCased) {
  auto& s = State();
  s.Score = 100;
  s.Shields = 10;
  s.EnemyShields = 10;
  // Ins (0, then "R") ends the report's pause with its 0 and retreats with its second byte;
  // F1 (0, then ";") is two choices that do nothing; then "f" fires.
  Script(game_, {0, 0, 0});
  game_.Keys(std::string("\0R\0;f", 5));
  FightBattle(game_.Game);

  EXPECT_EQ(game_.Random.Asked(), (Draws{0, 15, 20}));
  EXPECT_EQ(s.Score, 100 - 50 + 1);
  EXPECT_EQ(s.Experience, -50 + 1);
  EXPECT_EQ(s.Shields, 40);
  EXPECT_EQ(s.LastKey, 'F');
  EXPECT_EQ(game_.Device.KeysLeft(), 0U);
  // Four rounds of seven lines and the shot: the last round shows the recharged shields.
  EXPECT_EQ(RowsOf(View(), 16, 8),
            (Rows{"", "Your sheilds 40", "His shields 10", "", "Do you wish to...",
                  "[F]ire Phasers", "[R]etreat!", "You destroy 11 deflector shields."}));
}

// Keys run out at a round's choice, which leaves LastKey holding the last key read. The first run
// stops right after the report; the second gets one choice further, and that retreat changes
// nothing since the shields are full.
TEST_F(CombatTest, TheReportKeyIsKeptAsTypedAndARoundChoiceUpperCased) {
  game_.Keys("r");
  EXPECT_THROW(FightBattle(game_.Game), KeysExhausted);
  EXPECT_EQ(State().LastKey, 'r');
  game_.Keys("r");  // the next fight's report, then its first round
  game_.Keys("r");
  EXPECT_THROW(FightBattle(game_.Game), KeysExhausted);
  EXPECT_EQ(State().LastKey, 'R');
}

// Base and Share are the victory's two draws, below 15 and below 20.
struct VictoryCase {
  const char* What;
  std::int16_t Level, Shields, MaxShields, Score, Experience;
  std::int16_t Base, Share;
  struct {
    std::int16_t Shields, Score, Experience;
  } After;
};

// The repair is 20 * (Level + 1), cut to MaxShields even when the shields began above it. The
// reward, added to both score and experience, is Base + 1 + Level * (Share + 1): at level 3 with
// draws 14 and 19 it is 15 + 3 * 20 = 75. At level 0 the share is still drawn but adds nothing.
TEST_F(CombatTest, AVictoryRepairsUpToTheCapacityAndPaysOneReward) {
  const VictoryCase cases[] = {
      {"level 0, least", 0, 10, 40, 0, 0, 0, 0, {30, 1, 1}},
      {"level 0, most, repair capped", 0, 30, 40, 5, -7, 14, 19, {40, 20, 8}},
      {"level 3, most", 3, 10, 200, 100, 100, 14, 19, {90, 175, 175}},
      {"level 3, least", 3, 120, 200, 100, 100, 0, 0, {200, 104, 104}},
      {"shields above the capacity come down", 3, 300, 200, 0, 0, 2, 4, {200, 18, 18}},
      {"the score wraps", 0, 0, 40, 32767, 32767, 0, 0, {20, -32768, -32768}},
  };
  for (const VictoryCase& c : cases) {
    SCOPED_TRACE(c.What);
    TestGame fresh;
    auto& s = fresh.State();
    s.Level = c.Level;
    s.Shields = c.Shields;
    s.MaxShields = c.MaxShields;
    s.Score = c.Score;
    s.Experience = c.Experience;
    Script(fresh, {c.Base, c.Share});
    ClaimVictory(fresh.Game);

    // Both limits stay the same at every level tried, so the level enters only through the
    // multiplication.
    EXPECT_EQ(fresh.Random.Asked(), (Draws{15, 20}));
    EXPECT_EQ(s.Shields, c.After.Shields);
    EXPECT_EQ(s.MaxShields, c.MaxShields);
    EXPECT_EQ(s.Score, c.After.Score);
    EXPECT_EQ(s.Experience, c.After.Experience);
    EXPECT_EQ(ScreenDump(fresh.View()), std::string(25, '\n'));
  }
}

struct RetreatCase {
  const char* What;
  std::int16_t Level, Score, Shields, MaxShields;
  struct {
    std::int16_t Score, Experience, Shields;
  } After;
};

// The cost is 50 * (Level + 1), taken from score and experience alike, and the score must be
// strictly greater than it: 51 pays 50 and keeps 1, while 50 pays nothing. Experience is not
// tested against the cost. The shields go straight to MaxShields, and only when they are below it.
TEST_F(CombatTest, ARetreatPaysForFullShieldsOnlyWhenTheScoreCoversItAndTheyAreDown) {
  // Every case starts at experience 1000.
  const RetreatCase cases[] = {
      {"level 0 costs 50", 0, 51, 10, 40, {1, 950, 40}},
      {"level 2 costs 150", 2, 151, 0, 200, {1, 850, 200}},
      {"a score equal to the cost is not enough", 0, 50, 10, 40, {50, 1000, 10}},
      {"a score below the cost pays nothing", 2, 100, 10, 200, {100, 1000, 10}},
      {"a negative score pays nothing", 0, -20, 10, 40, {-20, 1000, 10}},
      {"full shields need nothing", 0, 500, 40, 40, {500, 1000, 40}},
      {"shields above the capacity are left alone", 0, 500, 45, 40, {500, 1000, 45}},
  };
  for (const RetreatCase& c : cases) {
    SCOPED_TRACE(c.What);
    TestGame fresh;
    auto& s = fresh.State();
    s.Level = c.Level;
    s.Score = c.Score;
    s.Experience = 1000;
    s.Shields = c.Shields;
    s.MaxShields = c.MaxShields;
    Retreat(fresh.Game);

    EXPECT_EQ(s.Score, c.After.Score);
    EXPECT_EQ(s.Experience, c.After.Experience);
    EXPECT_EQ(s.Shields, c.After.Shields);
    EXPECT_EQ(s.MaxShields, c.MaxShields);
    EXPECT_FALSE(s.EnemyDestroyed);
    EXPECT_FALSE(s.PlayerDestroyed);
    // A retreat uses no random value, writes nothing and sets neither destroyed flag, so the fight
    // goes on after it.
    EXPECT_TRUE(fresh.Random.Asked().empty());
    EXPECT_EQ(ScreenDump(fresh.View()), std::string(25, '\n'));
  }
}

}  // namespace
