#include "console/console.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "console/numbers.hpp"
#include "support/test_console.hpp"

namespace {

// The one reader of decimal numbers: digits only, bounded by the caller's largest value, and
// never wrapped past 64 bits.
TEST(DecimalNumber, TakesDigitsUpToTheLargestValueAndNothingElse) {
  const struct {
    std::string Text;
    std::uint64_t Largest;
    std::optional<std::uint64_t> Value;
  } cases[] = {
      {"0", 9, 0},
      {"007", 9, 7},
      {"32767", 32767, 32767},
      {"32768", 32767, std::nullopt},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, std::nullopt},
      {"99999999999999999999", UINT64_MAX, std::nullopt},
      {"", 9, std::nullopt},
      {"-1", 9, std::nullopt},
      {"+1", 9, std::nullopt},
      {" 1", 9, std::nullopt},
      {"1a", 99, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DecimalNumber(c.Text, c.Largest), c.Value);
  }
}

class ConsoleFixture : public ::testing::Test {
 protected:
  TestDevice device_;
  // Built from device_, so it must stay declared after it: members are constructed in declaration
  // order.
  Console console_{device_};
};

TEST_F(ConsoleFixture, WriteTextDrawsNumbersInPlainDecimal) {
  console_.WriteText(std::int16_t{-32768});
  console_.WriteText(' ');
  console_.WriteText(std::int16_t{0});
  console_.WriteText(' ');
  console_.WriteLine(std::int16_t{507});
  EXPECT_EQ(RowTrimmed(console_.View(), 0), "-32768 0 507");
  EXPECT_EQ(console_.View().CursorRow(), 1);
}

TEST_F(ConsoleFixture, ColoursChangeTheForegroundOfLaterText) {
  console_.SetTextColour(Colour::LightBlue);
  console_.WriteText("ab");
  console_.SetTextColour(Colour::Yellow);
  console_.WriteText("c");
  EXPECT_EQ(RowColours(console_.View(), 0, 0, 3), (std::vector<int>{9, 9, 14}));
}

TEST_F(ConsoleFixture, GetKeyGivesAnExtendedKeyAsZeroThenItsScanCode) {
  // The length is passed because the string would otherwise end at the zero byte and queue only
  // the a.
  device_.AddKeys(std::string("a\0\x48q", 4));
  EXPECT_EQ(console_.GetKey(), 'a');
  EXPECT_EQ(console_.GetKey(), 0);
  EXPECT_EQ(console_.GetKey(), 0x48);
  EXPECT_EQ(console_.GetKey(), 'q');
  EXPECT_THROW(console_.GetKey(), KeysExhausted);
}

TEST_F(ConsoleFixture, ReadLineEchoesAndEndsWithAnEmptyCursorLine) {
  console_.WriteText("Name? ");
  device_.AddKeys("Anna\r");
  EXPECT_EQ(console_.ReadLine(255), "Anna");
  EXPECT_EQ(RowTrimmed(console_.View(), 0), "Name? Anna");
  EXPECT_EQ(console_.View().CursorRow(), 1);
  EXPECT_EQ(console_.View().CursorColumn(), 0);
}

TEST_F(ConsoleFixture, ReadLineBackspaceRemovesTheLastCharacter) {
  // Abx loses two characters and gains nna, making Anna. Five backspaces then meet four
  // characters, so the last one finds an empty line and changes nothing.
  device_.AddKeys("Abx\b\bnna\b\b\b\b\b!\r");
  EXPECT_EQ(console_.ReadLine(255), "!");
  EXPECT_EQ(RowTrimmed(console_.View(), 0), "!");
}

TEST_F(ConsoleFixture, ReadLineTakesAtMost126CharactersAndCutsToTheLimit) {
  device_.AddKeys(std::string(130, 'k') + "\r");
  EXPECT_EQ(console_.ReadLine(255), std::string(126, 'k'));
  EXPECT_EQ(RowTrimmed(console_.View(), 0), std::string(80, 'k'));
  EXPECT_EQ(RowTrimmed(console_.View(), 1), std::string(46, 'k'));

  device_.AddKeys("LONGFILENAME\r");
  // The limit cuts only the returned text: all twelve typed characters stay on the screen.
  EXPECT_EQ(console_.ReadLine(8), "LONGFILE");
  EXPECT_EQ(RowTrimmed(console_.View(), 2), "LONGFILENAME");
}

TEST_F(ConsoleFixture, ReadLineEchoesHighBytesAndIgnoresControlAndExtendedKeys) {
  device_.AddKeys(std::string("\x82\t\x1b\0\x48z\xff\r", 8));
  EXPECT_EQ(console_.ReadLine(255), "\x82z\xff");
}

TEST_F(ConsoleFixture, ReadLineDropsAScanCodeLeftFromAnEarlierPause) {
  // GetKey takes the zero and leaves 0x48, which is also the letter H; if kept, the line would
  // read HJo.
  device_.AddKeys(std::string("\0\x48Jo\r", 5));
  EXPECT_EQ(console_.GetKey(), 0);
  EXPECT_EQ(console_.ReadLine(255), "Jo");
}

TEST_F(ConsoleFixture, BackspaceAcrossAWrappedLineReturnsToTheRowAbove) {
  // With 78 dots, a and b fill columns 78 and 79 and c lands on the next row, so the second
  // backspace has to cross the wrap.
  console_.WriteText(std::string(78, '.'));
  device_.AddKeys("abc\b\b\r");
  EXPECT_EQ(console_.ReadLine(255), "a");
  EXPECT_EQ(RowTrimmed(console_.View(), 0), std::string(78, '.') + "a");
  EXPECT_EQ(RowTrimmed(console_.View(), 1), "");
}

TEST_F(ConsoleFixture, DelaysAndTonesAreRecordedOnTheVirtualClock) {
  console_.ToneOn(300);
  console_.DelayMs(30);
  console_.ToneOff();
  console_.DelayMs(500);
  using Kind = DeviceEvent::Kind;
  EXPECT_EQ(device_.Events(), (std::vector<DeviceEvent>{{Kind::ToneOn, 300, 0},
                                                        {Kind::Delay, 30, 0},
                                                        {Kind::ToneOff, 0, 30},
                                                        {Kind::Delay, 500, 30}}));
  EXPECT_EQ(device_.NowMs(), 530);
}

}  // namespace
