#include "platform/text/key_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Keys(KeyInput& input, const std::string& bytes) {
  std::vector<KeyEvent> keys;
  for (const char c : bytes) input.Feed(static_cast<std::uint8_t>(c), keys);
  // An Esc as the last byte may still begin a sequence such as \x1b[A; the timeout settles it as
  // the key 27.
  input.Timeout(keys);
  std::vector<int> codes;
  codes.reserve(keys.size());
  for (const auto& key : keys) codes.push_back(key.Extended ? -key.Code : key.Code);
  return codes;
}

struct KeyCase {
  const char* Name;
  bool FromKeyFile;
  std::string Bytes;
  std::vector<int> Codes;  // an extended key as minus its scan code
};

TEST(KeyInput, AKeyFilesLineEndsAreEnterAndEveryOtherByteAKey) {
  const KeyCase cases[] = {
      {"a line feed alone is Enter", true, "a\nb", {'a', 13, 'b'}},
      {"a carriage return and line feed are one Enter", true, "a\r\nb", {'a', 13, 'b'}},
      {"a carriage return alone is Enter", true, "a\rb", {'a', 13, 'b'}},
      {"empty lines are Enters of their own", true, "\n\r\n\r\r\n\n", {13, 13, 13, 13, 13}},
      {"Backspace and Delete bytes are Backspace", true, "a\x7f\b", {'a', 8, 8}},
      {"UTF-8 becomes code page 437", true, "caf\xc3\xa9\n", {'c', 'a', 'f', 130, 13}},
      {"a cursor sequence is its extended key", true, "\x1b[Ay", {-72, 'y'}},
      {"an Esc at the file's end still counts", true, "q\x1b", {'q', 27}},
      {"ESC P and ESC X are Alt-P and Alt-X whatever follows",
       true,
       "\x1bPk\x1bXk",
       {-25, 'k', -45, 'k'}},
      {"from a terminal ESC P with more bytes opens a DCS", false, "\x1bPq\x1b\\k", {'k'}},
      {"from a terminal a line feed is Ctrl-J, as the real terminal has it",
       false,
       "a\nb",
       {'a', 10, 'b'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyInput input(true, c.FromKeyFile);
    EXPECT_EQ(Keys(input, c.Bytes), c.Codes);
  }
}

}  // namespace
