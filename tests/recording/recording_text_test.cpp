// The text of keys and bytes in a recording: what a person reads, and that every key and every
// byte comes back as it went in.

#include "recording/recording_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct KeyCase {
  KeyEvent Key;
  const char* Text = nullptr;
};

TEST(RecordingText, KeysReadAsAPersonNamesThem) {
  // The flag marks an extended key, so 3 is Ctrl-C without it and Ctrl-@ with it. Plain codes
  // above 127 show as their code page 437 character, 130 as an e-acute. A "<" must be written
  // <60>, as it would otherwise open a name, and codes with no name fall back to their number.
  const KeyCase cases[] = {
      {{false, 'a'}, "a"},          {{false, '>'}, ">"},         {{false, 13}, "<Enter>"},
      {{false, 32}, "<Space>"},     {{false, 8}, "<Backspace>"}, {{false, 27}, "<Esc>"},
      {{false, 9}, "<Tab>"},        {{false, 3}, "<Ctrl-C>"},    {{false, 0}, "<0>"},
      {{false, '<'}, "<60>"},       {{false, 127}, "<127>"},     {{false, 130}, "\u00e9"},
      {{false, 196}, "\u2500"},     {{false, 255}, "<255>"},     {{true, 59}, "<F1>"},
      {{true, 134}, "<F12>"},       {{true, 84}, "<Shift-F1>"},  {{true, 103}, "<Ctrl-F10>"},
      {{true, 104}, "<Alt-F1>"},    {{true, 72}, "<Up>"},        {{true, 83}, "<Del>"},
      {{true, 119}, "<Ctrl-Home>"}, {{true, 163}, "<Alt-Del>"},  {{true, 16}, "<Alt-Q>"},
      {{true, 50}, "<Alt-M>"},      {{true, 129}, "<Alt-0>"},    {{true, 3}, "<Ctrl-@>"},
      {{true, 15}, "<Shift-Tab>"},  {{true, 200}, "<Ext-200>"},  {{true, 0}, "<Ext-0>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string text;
    AppendKeyText(text, c.Key);
    EXPECT_EQ(text, c.Text);
  }
}

// All 512 keys go into one text with nothing between them, so each must also show where it ends.
TEST(RecordingText, EveryKeyComesBackAndNoneIsWrittenWithABlankOrAControl) {
  std::string text;
  std::vector<KeyEvent> written;
  for (const bool extended : {false, true}) {
    for (int code = 0; code < 256; ++code) {
      written.push_back({extended, static_cast<std::uint8_t>(code)});
      AppendKeyText(text, written.back());
    }
  }
  for (const char c : text) {
    // Without the cast, the UTF-8 bytes above 127 would be negative where char is signed and would
    // pass for controls.
    EXPECT_FALSE(static_cast<unsigned char>(c) <= ' ' || c == 127) << static_cast<int>(c);
  }
  std::vector<KeyEvent> read;
  ASSERT_EQ(ReadKeyText(text, read), "");
  // Stops the test on a difference, because the loop below uses one index for both lists.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Extended, written[i].Extended) << i;
    EXPECT_EQ(read[i].Code, written[i].Code) << i;
  }
}

TEST(RecordingText, ANameOrANumberReadsTheSameAsTheWriterWroteIt) {
  std::vector<KeyEvent> keys;
  // Seven keys: three spellings of 13, a typed blank and its name, and two spellings of the
  // extended code 72. The reader takes them all, though the writer has just one form for each key.
  ASSERT_EQ(ReadKeyText("<CR><13><Ctrl-M> <Space><Ext-72><Up>", keys), "");
  ASSERT_EQ(keys.size(), 7U);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keys[static_cast<std::size_t>(i)].Code, 13);
  EXPECT_EQ(keys[3].Code, 32);
  EXPECT_EQ(keys[4].Code, 32);
  EXPECT_TRUE(keys[5].Extended && keys[6].Extended && keys[5].Code == 72 && keys[6].Code == 72);
}

struct BytesCase {
  std::string Bytes;
  const char* Text = nullptr;
};

TEST(RecordingText, BytesOfFilesAndScreensReadAsText) {
  // Blanks inside a text stay as they are, but those at its end are named so that they can be
  // seen. Three equal bytes are still written one by one, while five become one name with a count.
  // The text that starts with a zero byte needs its length of 3, or it would end before it began.
  const BytesCase cases[] = {
      {"Anna\r\n", "Anna<CR><LF>"},           {"Anna Lee", "Anna Lee"},
      {"up  ", "up<Space><Space>"},           {"x ", "x<Space>"},
      {std::string(140, ' '), "<Space*140>"}, {"\x1a\x1a\x1a", "<26><26><26>"},
      {"\x1a\x1a\x1a\x1a\x1a", "<26*5>"},     {std::string("\0\t\x1b", 3), "<0><Tab><Esc>"},
      {"\xda\xc4\xbf", "\u250c\u2500\u2510"}, {"a<b", "a<60>b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string text;
    AppendByteText(text, c.Bytes);
    EXPECT_EQ(text, c.Text);
    std::string read;
    EXPECT_EQ(ReadByteText(text, read, 1000), "");
    EXPECT_EQ(read, c.Bytes);
  }
}

TEST(RecordingText, RandomBytesComeBackAndNeverEndTheirTextInABlank) {
  // A fixed seed gives the same bytes on every run and platform, so a failing round can be
  // repeated.
  std::mt19937 random(2026);
  for (int round = 0; round < 500; ++round) {
    // At most 299 bytes, under the limit of 1000 given to ReadByteText, and sometimes none.
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) {
      // Spaces and a few other bytes often, so that runs are tried.
      const unsigned pick = random() % 8;
      // Two picks of eight give a blank and one a CR; the other five give any byte, these two
      // included.
      c = pick < 2 ? ' ' : pick < 3 ? '\r' : static_cast<char>(random() % 256);
    }
    std::string text;
    AppendByteText(text, bytes);
    EXPECT_TRUE(text.empty() || text.back() != ' ') << text;
    std::string read;
    ASSERT_EQ(ReadByteText(text, read, 1000), "") << text;
    EXPECT_EQ(read, bytes);
  }
}

struct BadCase {
  const char* Text = nullptr;
  const char* Why = nullptr;
};

TEST(RecordingText, TextThatBreaksTheRulesSaysWhy) {
  // The lone C3 is the first half of a two-byte character, while E2 82 AC is sound UTF-8 for a
  // sign that the code page lacks, so the two get different reasons. A count is refused for keys,
  // though bytes may have one.
  const BadCase keys[] = {
      {"ab<Nope>", "\"<Nope>\" names no key or byte"},
      {"ab<Enter", "a \"<\" without its \">\""},
      {"<256>", "\"<256>\" names no key or byte"},
      {"<Ext-256>", "\"<Ext-256>\" names no key or byte"},
      {"a\tb", "a control character (9)"},
      {"\xff", "bytes that are not UTF-8"},
      {"\xc3", "bytes that are not UTF-8"},
      {"\xe2\x82\xac", "a character that code page 437 does not have"},
      {"<Space*2>", "a key is written once for every time it was read"},
      {"<\x1b[31m>", "\"<?[31m>\" names no key or byte"},
  };
  for (const auto& c : keys) {
    SCOPED_TRACE(c.Text);
    std::vector<KeyEvent> read;
    EXPECT_EQ(ReadKeyText(c.Text, read), c.Why);
  }
  // The repeat count may be 1 to 65536, and the limit of the call holds as well: 900 blanks just
  // fit, and the x after them would be byte 901.
  const BadCase bytes[] = {
      {"<F1>", "\"<F1>\" is a key, not a byte"},
      {"<Space*0>", "\"<Space*0>\" repeats a byte other than 1 to 65536 times"},
      {"<Space*65537>", "\"<Space*65537>\" repeats a byte other than 1 to 65536 times"},
      {"<Space*900>x", "more than 900 bytes"},
  };
  for (const auto& c : bytes) {
    SCOPED_TRACE(c.Text);
    std::string read;
    EXPECT_EQ(ReadByteText(c.Text, read, 900), c.Why);
    // Even a refused text may not leave more bytes behind than the limit, so a large count cannot
    // fill the memory first.
    EXPECT_LE(read.size(), 900U);
  }
}

}  // namespace
