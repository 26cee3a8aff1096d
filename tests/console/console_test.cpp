#include "console/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_console.hpp"

namespace {

struct ConsoleFixture : ::testing::Test {
  TestDevice device;
  Console console{device};
};

TEST_F(ConsoleFixture, WriteTextDrawsNumbersInPlainDecimal) {
  console.WriteText(std::int16_t{-32768});
  console.WriteText(' ');
  console.WriteText(std::int16_t{0});
  console.WriteText(' ');
  console.WriteLine(std::int16_t{507});
  EXPECT_EQ(RowTrimmed(console.View(), 0), "-32768 0 507");
  EXPECT_EQ(console.View().CursorRow(), 1);
}

TEST_F(ConsoleFixture, ColoursChangeTheForegroundOfLaterText) {
  console.SetTextColour(Colour::LightBlue);
  console.WriteText("ab");
  console.SetTextColour(Colour::Yellow);
  console.WriteText("c");
  EXPECT_EQ(RowColours(console.View(), 0, 0, 3), (std::vector<int>{9, 9, 14}));
}

TEST_F(ConsoleFixture, GetKeyGivesAnExtendedKeyAsZeroThenItsScanCode) {
  device.AddKeys(std::string("a\0\x48q", 4));
  EXPECT_EQ(console.GetKey(), 'a');
  EXPECT_EQ(console.GetKey(), 0);
  EXPECT_EQ(console.GetKey(), 0x48);
  EXPECT_EQ(console.GetKey(), 'q');
  EXPECT_THROW(console.GetKey(), KeysExhausted);
}

TEST_F(ConsoleFixture, ReadLineEchoesAndEndsWithAnEmptyCursorLine) {
  console.WriteText("Name? ");
  device.AddKeys("Anna\r");
  EXPECT_EQ(console.ReadLine(255), "Anna");
  EXPECT_EQ(RowTrimmed(console.View(), 0), "Name? Anna");
  EXPECT_EQ(console.View().CursorRow(), 1);
  EXPECT_EQ(console.View().CursorColumn(), 0);
}

TEST_F(ConsoleFixture, ReadLineBackspaceRemovesTheLastCharacter) {
  device.AddKeys("Abx\b\bnna\b\b\b\b\b!\r");
  EXPECT_EQ(console.ReadLine(255), "!");
  EXPECT_EQ(RowTrimmed(console.View(), 0), "!");
}

TEST_F(ConsoleFixture, ReadLineTakesAtMost126CharactersAndCutsToTheLimit) {
  device.AddKeys(std::string(130, 'k') + "\r");
  EXPECT_EQ(console.ReadLine(255), std::string(126, 'k'));
  EXPECT_EQ(RowTrimmed(console.View(), 0), std::string(80, 'k'));
  EXPECT_EQ(RowTrimmed(console.View(), 1), std::string(46, 'k'));

  device.AddKeys("LONGFILENAME\r");
  EXPECT_EQ(console.ReadLine(8), "LONGFILE");
  EXPECT_EQ(RowTrimmed(console.View(), 2), "LONGFILENAME");
}

TEST_F(ConsoleFixture, ReadLineEchoesHighBytesAndIgnoresControlAndExtendedKeys) {
  device.AddKeys(std::string("\x82\t\x1b\0\x48z\xff\r", 8));
  EXPECT_EQ(console.ReadLine(255), "\x82z\xff");
}

TEST_F(ConsoleFixture, ReadLineDropsAScanCodeLeftFromAnEarlierPause) {
  device.AddKeys(std::string("\0\x48Jo\r", 5));
  EXPECT_EQ(console.GetKey(), 0);
  EXPECT_EQ(console.ReadLine(255), "Jo");
}

TEST_F(ConsoleFixture, BackspaceAcrossAWrappedLineReturnsToTheRowAbove) {
  console.WriteText(std::string(78, '.'));
  device.AddKeys("abc\b\b\r");
  EXPECT_EQ(console.ReadLine(255), "a");
  EXPECT_EQ(RowTrimmed(console.View(), 0), std::string(78, '.') + "a");
  EXPECT_EQ(RowTrimmed(console.View(), 1), "");
}

TEST_F(ConsoleFixture, DelaysAndTonesAreRecordedOnTheVirtualClock) {
  console.ToneOn(300);
  console.DelayMs(30);
  console.ToneOff();
  console.DelayMs(500);
  using Kind = DeviceEvent::Kind;
  EXPECT_EQ(device.Events(), (std::vector<DeviceEvent>{{Kind::ToneOn, 300, 0},
                                                       {Kind::Delay, 30, 0},
                                                       {Kind::ToneOff, 0, 30},
                                                       {Kind::Delay, 500, 30}}));
  EXPECT_EQ(device.NowMs(), 530);
}

}  // namespace
