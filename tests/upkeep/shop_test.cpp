/*
 * Runs the shop on scripted keys and checks its frame, prices, sales and key handling. Each test
 * sets the state, calls RunShop, then reads the state and the screen. The script must end with a
 * byte of q or Q, since RunShop goes on asking for keys after a sale or a refusal and an empty
 * script throws KeysExhausted. A frame fills six rows and leaves the cursor below it, so the
 * cursor row tells how many frames were drawn.
 */
#include "upkeep/shop.hpp"

#include <gtest/gtest.h>

#include "console/cp437.hpp"
#include "support/test_game.hpp"

namespace {

// A row as the player sees it, with the line-drawing bytes shown as their characters.
std::string ShownRow(const Screen& screen, int row) {
  std::string shown;
  for (const char byte : RowTrimmed(screen, row)) {
    // The cast keeps bytes above 127 from indexing the table with a negative number where char is
    // signed.
    const char32_t glyph = Cp437GlyphTable[static_cast<std::uint8_t>(byte)];
    if (glyph < 0x80) {
      shown.push_back(static_cast<char>(glyph));
    } else {  // the box-drawing characters are all three bytes long in UTF-8
      // The code point is split into 4, 6 and 6 bits: U+2502, the upright bar, becomes E2 94 82.
      shown.push_back(static_cast<char>(0xE0 | (glyph >> 12)));
      shown.push_back(static_cast<char>(0x80 | ((glyph >> 6) & 0x3F)));
      shown.push_back(static_cast<char>(0x80 | (glyph & 0x3F)));
    }
  }
  return shown;
}

// The columns of a row written in the colour given, counted from the left edge.
int ColouredLength(const Screen& screen, int row, int colour) {
  // Counts from column 0 and stops at the first cell of another colour, so a later stretch in the
  // same colour is not counted.
  int length = 0;
  while (length < Screen::Columns && screen.At(row, length).Colour == colour) ++length;
  return length;
}

struct FrameCase {
  const char* PriceLine;
  std::int16_t Level;
  int KeyLineLength;  // the key line ends in spaces, which only their colour shows
};

TEST(RunShop, DrawsTheFrameForTheLevel) {
  // The three prices are 10, 1 and 100 times the level: level 9 gives 90, 9 and 900. Wider numbers
  // use up padding, so the bars stay where they are.
  const FrameCase cases[] = {
      {"│  10 per unit │   1 per unit  │ 100 PER UNIT │", 1, 62},
      {"│  90 per unit │   9 per unit  │ 900 PER UNIT │", 9, 62},
      {"│ 100 per unit │  10 per unit  │1000 PER UNIT │", 10, 63},
      {"│ 990 per unit │  99 per unit  │9900 PER UNIT │", 99, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Level);
    TestGame game;
    game.State().Level = c.Level;
    game.Keys("Q");
    RunShop(game.Game);
    const Screen& view = game.View();
    EXPECT_EQ(ShownRow(view, 0), "┌──────────────┬───────────────┬──────────────┐");
    EXPECT_EQ(ShownRow(view, 1), "│ Phaser POWER │ Shield POWER  │ Photon Torp. │");
    EXPECT_EQ(ShownRow(view, 2), "│              │               │              │");
    EXPECT_EQ(ShownRow(view, 3), c.PriceLine);
    EXPECT_EQ(ShownRow(view, 4), "└──────────────┴───────────────┴──────────────┘");
    EXPECT_EQ(ShownRow(view, 5), "       1               2               3            Q to QUIT");
    // The visible text ends after 61 columns, so 62 means one coloured space behind it and 63,
    // from level 10 on, means two.
    EXPECT_EQ(ColouredLength(view, 5, 14), c.KeyLineLength);
    EXPECT_EQ(ShownRow(view, 6), "");
    EXPECT_EQ(view.CursorRow(), 6);
    EXPECT_EQ(view.CursorColumn(), 0);
    for (int row = 0; row < 5; ++row) {
      // Row 1 gives 9 because its first POWER starts at column 9 in colour 4; the other frame rows
      // have one colour across all 47 columns.
      EXPECT_EQ(ColouredLength(view, row, 14), row == 1 ? 9 : 47) << row;
    }
    EXPECT_EQ(RowColours(view, 1, 0, 47),
              (std::vector<int>{14, 14, 14, 14, 14, 14, 14, 14, 14, 4,  4,  4,  4,  4,  14, 14,
                                14, 14, 14, 14, 14, 14, 14, 14, 4,  4,  4,  4,  4,  14, 14, 14,
                                14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14}));
  }
}

TEST(RunShop, KeepsTheBarsInLineAtEveryLevelBelowAHundred) {
  for (std::int16_t level = 1; level < 100; ++level) {
    SCOPED_TRACE(level);
    TestGame game;
    game.State().Level = level;
    game.Keys("q");
    RunShop(game.Game);
    for (int row = 0; row < 5; ++row) {
      const std::string text = RowTrimmed(game.View(), row);
      ASSERT_EQ(text.size(), 47U) << row;
      // These are the columns of the four upright lines. Code page 437 keeps its box-drawing
      // characters at 179 to 218, so a price one column too wide would put a blank, a digit or a
      // letter here and fail the lower bound.
      for (const std::size_t column : {0U, 15U, 31U, 46U}) {
        EXPECT_GE(static_cast<std::uint8_t>(text[column]), 179) << row << " " << column;
        EXPECT_LE(static_cast<std::uint8_t>(text[column]), 218) << row << " " << column;
      }
    }
  }
}

TEST(RunShop, WritesTheFrameInCodePage437) {
  TestGame game;
  game.State().Level = 3;
  game.Keys("q");
  RunShop(game.Game);
  // The raw bytes are compared, not ShownRow's text, so this check does not lean on the glyph
  // table.
  const std::string top = RowTrimmed(game.View(), 0);
  EXPECT_EQ(static_cast<std::uint8_t>(top[0]), 218);
  EXPECT_EQ(static_cast<std::uint8_t>(top[1]), 196);
  EXPECT_EQ(static_cast<std::uint8_t>(top[15]), 194);
  EXPECT_EQ(static_cast<std::uint8_t>(top[46]), 191);
  EXPECT_EQ(static_cast<std::uint8_t>(RowTrimmed(game.View(), 1)[0]), 179);
  const std::string bottom = RowTrimmed(game.View(), 4);
  EXPECT_EQ(static_cast<std::uint8_t>(bottom[0]), 192);
  EXPECT_EQ(static_cast<std::uint8_t>(bottom[31]), 193);
  EXPECT_EQ(static_cast<std::uint8_t>(bottom[46]), 217);
}

TEST(RunShop, GrowsPastTheFrameFromLevelAHundred) {
  TestGame game;
  game.State().Level = 100;
  game.Keys("q");
  RunShop(game.Game);
  // Each price is now one digit wider than its cell allows, so the row is 50 columns long, not 47,
  // and its bars no longer meet those of the rows around it.
  EXPECT_EQ(ShownRow(game.View(), 3), "│ 1000 per unit │  100 per unit  │10000 PER UNIT │");
}

// The gains are added to the starting values. Price is also given for refused sales, where nothing
// is paid. The numbers are positional and share a type, so a swapped pair still compiles.
struct PurchaseCase {
  const char* Name;
  std::int16_t Level, Score, Shields, MaxShields;
  char Key;
  bool Bought;
  std::int16_t Price;
  std::int16_t WeaponGain, ShieldsGain, MaxShieldsGain, TorpedoGain;
};

TEST(RunShop, SellsOneUnitWhenThePriceIsBelowTheScore) {
  // The price must be strictly below the score: at level 1 phaser power costs 10, so 11 points buy
  // it and 10 do not. Key 2 adds to Shields only while they are below MaxShields (39 of 40); at 40
  // or 45 of 40 it raises MaxShields instead.
  const PurchaseCase cases[] = {
      {"phaser power", 1, 11, 40, 40, '1', true, 10, 1, 0, 0, 0},
      {"phaser power at a score equal to the price", 1, 10, 40, 40, '1', false, 10, 0, 0, 0, 0},
      {"shield power at full shields", 1, 2, 40, 40, '2', true, 1, 0, 0, 1, 0},
      {"shield power below full", 4, 50, 39, 40, '2', true, 4, 0, 1, 0, 0},
      {"shield power above full", 4, 50, 45, 40, '2', true, 4, 0, 0, 1, 0},
      {"shield power at a score equal to the price", 5, 5, 10, 40, '2', false, 5, 0, 0, 0, 0},
      {"a photon torpedo", 2, 201, 40, 40, '3', true, 200, 0, 0, 0, 1},
      {"a photon torpedo at the widest price", 10, 1001, 40, 40, '3', true, 1000, 0, 0, 0, 1},
      {"a photon torpedo with too little score", 2, 199, 40, 40, '3', false, 200, 0, 0, 0, 0},
      {"anything with a negative score", 1, -5, 40, 40, '2', false, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TestGame game;
    auto& s = game.State();
    s.Level = c.Level;
    s.Score = c.Score;
    // Starts below zero to show that a sale lowers Experience by the price but only Score decides
    // whether it goes through.
    s.Experience = -7;
    s.Shields = c.Shields;
    s.MaxShields = c.MaxShields;
    s.WeaponLevel = 20;
    s.Torpedoes = 5;
    // The q answers the frame drawn after the sale or the refusal.
    game.Keys(std::string(1, c.Key) + "q");
    RunShop(game.Game);
    const int paid = c.Bought ? c.Price : 0;
    EXPECT_EQ(s.Score, c.Score - paid);
    EXPECT_EQ(s.Experience, -7 - paid);
    EXPECT_EQ(s.WeaponLevel, 20 + c.WeaponGain);
    EXPECT_EQ(s.Shields, c.Shields + c.ShieldsGain);
    EXPECT_EQ(s.MaxShields, c.MaxShields + c.MaxShieldsGain);
    EXPECT_EQ(s.Torpedoes, 5 + c.TorpedoGain);
    EXPECT_EQ(s.LastKey, 0);
    // A purchase writes nothing: the next frame follows at once. A refusal says why.
    const int nextFrame = c.Bought ? 6 : 7;
    if (!c.Bought) {
      EXPECT_EQ(RowTrimmed(game.View(), 6), "You do not have enough score points.");
      EXPECT_EQ(ColouredLength(game.View(), 6, 14), 36);
    }
    EXPECT_EQ(ShownRow(game.View(), nextFrame), "┌──────────────┬───────────────┬──────────────┐");
    // The first frame covers rows 0 to 5. A sale puts the second at 6 and the cursor at 12; the
    // refusal line moves both down by one.
    EXPECT_EQ(game.View().CursorRow(), nextFrame + 6);
  }
}

TEST(RunShop, SellsAgainOnEveryKeyUntilTheScoreWouldRunOut) {
  TestGame game;
  auto& s = game.State();
  s.Level = 1;
  s.Score = 31;
  s.Experience = 31;
  s.WeaponLevel = 3;
  // Three sales at 10 take the score from 31 to 21, 11 and 1. The fourth 1 is refused, as 10 is
  // not below 1, and the shop stays open for the Q.
  game.Keys("1111Q");
  RunShop(game.Game);
  EXPECT_EQ(s.WeaponLevel, 6);
  EXPECT_EQ(s.Score, 1);
  EXPECT_EQ(s.Experience, 1);
  EXPECT_EQ(game.Device.KeysLeft(), 0U);
}

TEST(RunShop, ComparesKeysAsTyped) {
  TestGame game;
  auto& s = game.State();
  s.Level = 1;
  s.Score = 1000;
  // Enter, Escape, capitals, "!" (shift-1), a space and "4" neither buy nor leave.
  game.Keys("\r\x1bX! 4WAq");
  RunShop(game.Game);
  EXPECT_EQ(s.Score, 1000);
  EXPECT_EQ(s.WeaponLevel, 0);
  EXPECT_EQ(s.MaxShields, 0);
  EXPECT_EQ(s.Torpedoes, 0);
  // No keys left proves that none of the earlier ones left the shop.
  EXPECT_EQ(game.Device.KeysLeft(), 0U);
}

TEST(RunShop, TakesAnExtendedKeyAsTwoKeys) {
  {
    SCOPED_TRACE("a second byte of Q leaves");
    TestGame game;
    game.State().Level = 1;
    // The length is needed, because a string built from the bare literal would end at the 0.
    game.Keys(std::string("\0Q", 2));  // PgDn
    RunShop(game.Game);
    EXPECT_EQ(game.Device.KeysLeft(), 0U);
    EXPECT_EQ(game.View().CursorRow(), 12);  // the 0 redrew the frame once
  }
  {
    SCOPED_TRACE("a second byte of 1 buys phaser power");
    TestGame game;
    auto& s = game.State();
    s.Level = 1;
    s.Score = 100;
    // The literal is in two pieces because \01 in one piece would be read as a single octal
    // escape, losing both the 0 and the 1.
    game.Keys(
        std::string("\0"
                    "1q",
                    3));
    RunShop(game.Game);
    EXPECT_EQ(s.Score, 90);
    EXPECT_EQ(s.WeaponLevel, 1);
  }
}

TEST(RunShop, WrapsTheNumbersAtSixteenBits) {
  TestGame game;
  auto& s = game.State();
  s.Level = 1;
  s.Score = 32767;
  s.Experience = -32768;
  s.Torpedoes = 32767;
  game.Keys("3q");
  RunShop(game.Game);
  // 32767 + 1 wraps to -32768. The torpedo costs 100, so Experience goes from -32768 to -32868,
  // which wraps by 65536 to 32668, while Score stays in range.
  EXPECT_EQ(s.Torpedoes, -32768);
  EXPECT_EQ(s.Score, 32667);
  EXPECT_EQ(s.Experience, 32668);
}

}  // namespace
