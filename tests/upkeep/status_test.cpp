/*
 * Checks the eight lines that ShowStatus writes for a given state, first their text and then their
 * colours. Each case builds a GameState with Ship, copies it into a fresh TestGame and reads the
 * rows back after the call. No keys or draws are scripted, so a wait for a key or a draw would
 * throw.
 */
#include "upkeep/status.hpp"

#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace {

struct ReportCase {
  const char* Name;
  GameState Ship;
  std::vector<std::string> Rows;
};

// Five of the numbers in a row share a type, so the compiler does not notice a swapped pair:
// shields come before their maximum, and the score comes last.
GameState Ship(std::string name, std::int16_t level, std::int16_t shields, std::int16_t maxShields,
               std::int16_t weapon, std::int16_t torpedoes, std::int16_t score, std::string code) {
  GameState s;
  s.ShipName = std::move(name);
  s.Level = level;
  s.Shields = shields;
  s.MaxShields = maxShields;
  s.WeaponLevel = weapon;
  s.Torpedoes = torpedoes;
  s.Score = score;
  s.Code = std::move(code);
  s.Experience = 999;  // never shown
  return s;
}

TEST(ShowStatus, WritesEightLinesWithTheShipsValues) {
  // Only the names and numbers vary. The wording stays the same at the edges: one torpedo still
  // reads "1 torpedos", and shields of -7 are still "up".
  const ReportCase cases[] = {
      {"a new campaign's first turn",
       Ship("Nova", 0, 42, 42, 7, 5, 0, "a!}Z9"),
       {"Nova's Stats...    Level 0", "Shields 42/42", "Weapon Level 7", "5 torpedos",
        "Your shields are up.", "Your weapon system is available.", "Your score is 0.",
        "Your verification code is a!}Z9"}},
      {"negative and zero values, an empty ship name",
       Ship("", -3, -7, 0, -1, 0, -32768, "{|}`'"),
       {"'s Stats...    Level -3", "Shields -7/0", "Weapon Level -1", "0 torpedos",
        "Your shields are up.", "Your weapon system is available.", "Your score is -32768.",
        "Your verification code is {|}`'"}},
      {"shields below and above the capacity, one torpedo",
       Ship("2nd fleet", 12, 30, 120, 32767, 1, 32767, "!!!!!"),
       {"2nd fleet's Stats...    Level 12", "Shields 30/120", "Weapon Level 32767", "1 torpedos",
        "Your shields are up.", "Your weapon system is available.", "Your score is 32767.",
        "Your verification code is !!!!!"}},
      {"shields above the capacity, as a saved game may hold",
       Ship("Io", 1, 90, 60, 3, 2, 15, "Ab3$x"),
       {"Io's Stats...    Level 1", "Shields 90/60", "Weapon Level 3", "2 torpedos",
        "Your shields are up.", "Your weapon system is available.", "Your score is 15.",
        "Your verification code is Ab3$x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TestGame game;
    game.State() = c.Ship;
    ShowStatus(game.Game);
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(RowTrimmed(game.View(), row), c.Rows[static_cast<std::size_t>(row)]) << row;
    }
    EXPECT_EQ(RowTrimmed(game.View(), 8), "");
    // The cursor at the start of row 8 shows that the last line ends with a line break too.
    EXPECT_EQ(game.View().CursorRow(), 8);
    EXPECT_EQ(game.View().CursorColumn(), 0);
    EXPECT_EQ(game.View().Colour(), 14);
    EXPECT_EQ(game.Device.KeysRead(), 0U);
    EXPECT_TRUE(game.Random.Asked().empty());
  }
}

TEST(ShowStatus, ColoursEachLineFromItsFirstCharacter) {
  TestGame game;
  game.State() = Ship("Nova", 4, 42, 50, 7, 15, -20, "a!}Z9");
  // A first line that did not set its own colour would come out in cyan and not in 9.
  game.Console.SetTextColour(Colour::Cyan);  // whatever was in force before
  ShowStatus(game.Game);
  const int colours[] = {9, 14, 4, 12, 14, 14, 14, 14};
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    // The length is that of the trimmed text, so blanks inside a line are checked for colour but
    // trailing ones are not.
    const auto length = static_cast<int>(RowTrimmed(game.View(), row).size());
    EXPECT_EQ(RowColours(game.View(), row, 0, length),
              std::vector<int>(static_cast<std::size_t>(length), colours[row]));
  }
}

}  // namespace
