/*
 * Feeds Windows console key records to TranslateConsoleKey and compares the keys that come out
 * with DOS key codes. Press and Release build the records, Translate runs them in order and
 * flattens the events into numbers, and a table holds the sequences with their expected results. A
 * record may yield no key, one key or several, so a case compares the whole list, and a stray key
 * fails it as much as a missing one.
 */
#include "platform/windows/console_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace console_keys;

// Keys as GetKey delivers them: an extended key as 0 and its scan code.
std::vector<int> Translate(const std::vector<ConsoleKeyRecord>& records) {
  std::vector<KeyEvent> keys;
  // Appends to keys, so the records of a case share one list and their order is kept.
  for (const auto& record : records) TranslateConsoleKey(record, keys);
  std::vector<int> codes;
  for (const auto& key : keys) {
    // The 0 sets an extended key apart from a character of the same number: 0, 72 is cursor up, 72
    // alone is H.
    if (key.Extended) codes.push_back(0);
    codes.push_back(key.Code);
  }
  return codes;
}

// A key pressed: its virtual key, its scan code, its character and the modifiers held.
ConsoleKeyRecord Press(std::uint16_t virtualKey, std::uint16_t scanCode, char16_t character,
                       std::uint32_t modifiers = 0) {
  // Pressed, with a repeat count of 1; cases that need another count spell the record out.
  return {true, virtualKey, scanCode, character, modifiers, 1};
}

ConsoleKeyRecord Release(ConsoleKeyRecord record) {
  // The record is a copy, and its character and modifiers stay as they were given, so a release
  // can carry a character.
  record.Down = false;
  return record;
}

struct Case {
  const char* Name;
  std::vector<ConsoleKeyRecord> Records;
  std::vector<int> Keys;
};

// Shows how modifiers rank. Ctrl with Alt counts as Ctrl on a cursor key (141 for up), but with a
// character, as AltGr gives it, the character is typed; the euro sign yields nothing because code
// page 437 has none. Shift changes Tab and the function keys and leaves cursor keys plain. Alt
// with a letter gives the letter's scan code, with a comma Esc and then the comma.
TEST(ConsoleKeys, RecordsBecomeDosKeys) {
  // Function keys go up in steps: F1 is 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt,
  // and F10 is 9 more each time; F11 and F12 lie apart from 133 on, two codes for each modifier. A
  // release gives a key only where Alt is let go with a composed character, here 130. A repeat
  // count repeats the whole result, so Alt and a comma twice is 27, comma, 27, comma.
  const std::vector<Case> cases = {
      {"letters and digits",
       {Press('A', 0x1E, u'a'), Press('Z', 0x2C, u'Z', Shift), Press('9', 0x0A, u'9')},
       {'a', 'Z', '9'}},
      {"a release gives nothing", {Release(Press('A', 0x1E, u'a'))}, {}},
      {"modifiers alone give nothing",
       {Press(ShiftKey, 0x2A, 0, Shift), Press(ControlKey, 0x1D, 0, LeftCtrl),
        Press(Menu, 0x38, 0, LeftAlt), Press(0x14, 0x3A, 0), Press(0x5B, 0x5B, 0)},
       {}},
      {"enter, keypad enter and ctrl-enter",
       {Press(Return, 0x1C, u'\r'), Press(Return, 0x1C, u'\r', 0x100),
        Press(Return, 0x1C, u'\n', LeftCtrl)},
       {13, 13, 10}},
      {"backspace, also with ctrl",
       {Press(Backspace, 0x0E, u'\b'), Press(Backspace, 0x0E, 0x7F, LeftCtrl)},
       {8, 8}},
      {"tab and shift-tab", {Press(Tab, 0x0F, u'\t'), Press(Tab, 0x0F, u'\t', Shift)}, {9, 0, 15}},
      {"esc, with no character as Wine gives it",
       {Press(Escape, 0x01, 0x1B), Press(Escape, 0x01, 0)},
       {27, 27}},
      {"ctrl-letters by character",
       {Press('A', 0x1E, 1, LeftCtrl), Press('S', 0x1F, 19, RightCtrl)},
       {1, 19}},
      {"ctrl-letter without a character", {Press('Q', 0x10, 0, LeftCtrl)}, {17}},
      {"ctrl-brackets are their control bytes",
       {Press(0xDB, 0x1A, 0x1B, LeftCtrl), Press(0xDC, 0x2B, 0x1C, LeftCtrl)},
       {27, 28}},
      {"arrows, enhanced or not",
       {Press(Up, 0x48, 0), Press(Down, 0x50, 0, 0x100), Press(Left, 0x4B, 0),
        Press(Right, 0x4D, 0)},
       {0, 72, 0, 80, 0, 75, 0, 77}},
      {"editing keys",
       {Press(Home, 0x47, 0), Press(End, 0x4F, 0), Press(PageUp, 0x49, 0), Press(PageDown, 0x51, 0),
        Press(Insert, 0x52, 0), Press(Delete, 0x53, 0)},
       {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
      {"F1-F10",
       {Press(F1, 0x3B, 0), Press(F1 + 1, 0x3C, 0), Press(F1 + 4, 0x3F, 0), Press(F1 + 9, 0x44, 0)},
       {0, 59, 0, 60, 0, 63, 0, 68}},
      {"F11 and F12 in every form",
       {Press(F12 - 1, 0x57, 0), Press(F12, 0x58, 0), Press(F12 - 1, 0x57, 0, Shift),
        Press(F12, 0x58, 0, Shift), Press(F12 - 1, 0x57, 0, LeftCtrl),
        Press(F12, 0x58, 0, LeftCtrl), Press(F12 - 1, 0x57, 0, LeftAlt),
        Press(F12, 0x58, 0, LeftAlt)},
       {0, 133, 0, 134, 0, 135, 0, 136, 0, 137, 0, 138, 0, 139, 0, 140}},
      {"shift ctrl alt F1 and F10",
       {Press(F1, 0x3B, 0, Shift), Press(F1, 0x3B, 0, LeftCtrl), Press(F1, 0x3B, 0, RightAlt),
        Press(F1 + 9, 0x44, 0, Shift), Press(F1 + 9, 0x44, 0, RightCtrl),
        Press(F1 + 9, 0x44, 0, LeftAlt)},
       {0, 84, 0, 94, 0, 104, 0, 93, 0, 103, 0, 113}},
      {"ctrl and alt cursor keys",
       {Press(Up, 0x48, 0, LeftCtrl), Press(Down, 0x50, 0, LeftAlt), Press(Left, 0x4B, 0, LeftCtrl),
        Press(Right, 0x4D, 0, LeftAlt)},
       {0, 141, 0, 160, 0, 115, 0, 157}},
      {"shifted cursor keys are plain",
       {Press(Up, 0x48, 0, Shift), Press(Home, 0x47, 0, Shift)},
       {0, 72, 0, 71}},
      {"ctrl and alt editing keys",
       {Press(Insert, 0x52, 0, LeftCtrl), Press(Delete, 0x53, 0, LeftAlt),
        Press(PageUp, 0x49, 0, LeftCtrl), Press(PageDown, 0x51, 0, LeftAlt),
        Press(Home, 0x47, 0, LeftCtrl), Press(End, 0x4F, 0, LeftAlt)},
       {0, 146, 0, 163, 0, 132, 0, 161, 0, 119, 0, 159}},
      {"ctrl-alt counts as ctrl", {Press(Up, 0x48, 0, LeftCtrl | LeftAlt)}, {0, 141}},
      {"alt letters and digits",
       {Press('Q', 0x10, u'q', LeftAlt), Press('A', 0x1E, u'A', LeftAlt | Shift),
        Press('M', 0x32, u'm', RightAlt), Press('1', 0x02, u'1', LeftAlt),
        Press('0', 0x0B, u'0', LeftAlt), Press('X', 0x2D, 0, LeftAlt)},
       {0, 16, 0, 30, 0, 50, 0, 120, 0, 129, 0, 45}},
      {"alt with punctuation is Esc and the key", {Press(0xBC, 0x33, u',', LeftAlt)}, {27, ','}},
      {"altgr types its character",
       {Press('Q', 0x10, u'@', RightAlt | LeftCtrl),
        Press('E', 0x12, u'\u20ac', RightAlt | LeftCtrl)},
       {'@'}},
      {"characters beyond ASCII as code page 437",
       {Press(0, 0, u'\u00e9'), Press(0xDE, 0x28, u'\u00eb'), Press(0, 0, u'\u00a3'),
        Press(0, 0, u'\u2554')},
       {130, 137, 156, 201}},
      {"characters code page 437 lacks are ignored",
       {Press(0, 0, u'\u20ac'), Press(0, 0, u'\u0101')},
       {}},
      {"half of a UTF-16 pair is ignored", {Press(0, 0, 0xD83D), Press(0, 0, 0xDE00)}, {}},
      {"nothing where Wine gives no key at all", {Press(0, 0, 0)}, {}},
      {"numeric keypad digits with num lock",
       {Press(0x67, 0x47, u'7'), Press(0x6A, 0x37, u'*')},
       {'7', '*'}},
      {"a character composed with alt on the keypad comes as alt is let go",
       {Press(Menu, 0x38, 0, LeftAlt), Press(0x61, 0x4F, 0, LeftAlt),
        Release(Press(0x61, 0x4F, 0, LeftAlt)), Release(Press(Menu, 0x38, u'\u00e9'))},
       {130}},
      {"the repeat count repeats the key",
       {{true, 'X', 0x2D, u'x', 0, 3},
        {true, Right, 0x4D, 0, 0, 2},
        {true, 0xBC, 0x33, u',', LeftAlt, 2}},
       {'x', 'x', 'x', 0, 77, 0, 77, 27, ',', 27, ','}},
  };
  for (const auto& c : cases) {
    // EXPECT and not ASSERT, so one failing case does not hide the others.
    EXPECT_EQ(Translate(c.Records), c.Keys) << c.Name;
  }
}

// What tmux sends through Wine's console, as Wine 8 reports it: the same keys arrive.
TEST(ConsoleKeys, TheRecordsWinesConsoleGivesInATerminal) {
  const std::vector<ConsoleKeyRecord> typed = {
      Press(ShiftKey, 0x2A, 0, Shift),
      Press('A', 0x1E, u'A', Shift),
      Release(Press('A', 0x1E, u'A', Shift)),
      Release(Press(ShiftKey, 0x2A, 0)),
      Press(Escape, 0x01, 0),
      Release(Press(Escape, 0x01, 0)),
      Press(Up, 0x48, 0),
      Release(Press(Up, 0x48, 0)),
      Press(ControlKey, 0x1D, 0, LeftCtrl),
      Press(Right, 0x4D, 0, LeftCtrl),
      Release(Press(Right, 0x4D, 0, LeftCtrl)),
      Press(Menu, 0x38, 0, LeftAlt),
      Press('X', 0x2D, u'x', LeftAlt),
      Release(Press('X', 0x2D, u'x', LeftAlt)),
      Release(Press(Menu, 0x38, 0)),
      Press(0, 0, u'\u00e9'),
      Release(Press(0, 0, u'\u00e9')),
      Release(Press(0, 0, u'\u00e9')),
  };
  // Shift, Ctrl and Alt alone add nothing, and the accented letter arrives once although two
  // releases with the same character follow it. Ctrl with cursor right is 0, 116 and Alt-X is 0,
  // 45.
  EXPECT_EQ(Translate(typed), (std::vector<int>{'A', 27, 0, 72, 0, 116, 0, 45, 130}));
}

}  // namespace
