#include "platform/text/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys as GetKey would deliver them: an extended key as 0 and its scan code.
std::vector<int> Decode(const std::string& bytes, bool timeoutAtEnd = true, bool utf8 = true) {
  // A new decoder for each call, so a sequence or string left open by one row cannot swallow the
  // start of the next.
  KeyDecoder decoder(utf8);
  std::vector<KeyEvent> keys;
  // Plain char may be signed, in which case '\xc3' is negative; the cast makes it 195 before it
  // reaches the decoder.
  for (const char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c), keys);
  // Without this call a held-back byte yields nothing: "\x1b" gives {} when timeoutAtEnd is false
  // and {27} when it is true.
  if (timeoutAtEnd) decoder.Timeout(keys);
  std::vector<int> codes;
  for (const auto& key : keys) {
    // An extended key takes two places in the list and a plain one takes one, so "\x1b[Ak" becomes
    // {0, 72, 'k'}.
    if (key.Extended) codes.push_back(0);
    codes.push_back(key.Code);
  }
  return codes;
}

struct Case {
  const char* Name;
  // A std::string made from a literal stops at the first NUL, so a row that needs a zero byte has
  // to build it with a count, as the ctrl-@ row does.
  std::string Bytes;
  std::vector<int> Keys;
};

TEST(KeyDecoder, TerminalSequencesBecomeDosKeys) {
  const std::vector<Case> cases = {
      {"letters and digits", "aZ9", {'a', 'Z', '9'}},
      {"enter", "\r", {13}},
      {"ctrl-j stays a control key", "\n", {10}},
      {"delete key byte is backspace", "\x7f", {8}},
      {"ctrl-h is backspace", "\b", {8}},
      {"tab", "\t", {9}},
      {"ctrl-s and ctrl-q", "\x13\x11", {19, 17}},
      {"ctrl-@ as a PC keyboard gives it", std::string(1, '\0'), {0, 3}},
      {"up down right left", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"application cursor keys", "\x1bOA\x1bOD", {0, 72, 0, 75}},
      {"home and end, three forms",
       "\x1b[H\x1b[1~\x1bOH\x1b[F\x1b[4~\x1bOF\x1b[7~\x1b[8~",
       {0, 71, 0, 71, 0, 71, 0, 79, 0, 79, 0, 79, 0, 71, 0, 79}},
      {"insert delete pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
      {"F1-F4 by SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
      {"F1-F5 by tilde",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"F6-F12",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
      {"linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[E", {0, 59, 0, 60, 0, 63}},
      {"shift ctrl alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0, 84, 0, 94, 0, 104}},
      {"shift ctrl alt F10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {0, 93, 0, 103, 0, 113}},
      {"modified F11 and F12",
       "\x1b[23;2~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
       {0, 135, 0, 138, 0, 139, 0, 140}},
      {"ctrl and alt cursor keys",
       "\x1b[1;5A\x1b[1;3B\x1b[1;5D\x1b[1;3C",
       {0, 141, 0, 160, 0, 115, 0, 157}},
      {"shifted cursor keys are plain", "\x1b[1;2A\x1b[1;2H", {0, 72, 0, 71}},
      {"ctrl and alt editing keys",
       "\x1b[2;5~\x1b[3;3~\x1b[5;5~\x1b[6;3~\x1b[1;5H\x1b[1;3F",
       {0, 146, 0, 163, 0, 132, 0, 161, 0, 119, 0, 159}},
      {"ctrl-alt counts as ctrl", "\x1b[1;7A", {0, 141}},
      {"SS3 with a modifier", "\x1bO5P", {0, 94}},
      {"shift-tab", "\x1b[Z", {0, 15}},
      {"keypad enter", "\x1bOM", {13}},
      {"alt letters and digits",
       "\x1bq\x1b"
       "A\x1bm\x1b"
       "1\x1b"
       "0",
       {0, 16, 0, 30, 0, 50, 0, 120, 0, 129}},
      {"alt with punctuation is Esc and the key", "\x1b!", {27, '!'}},
      {"lone escape after the wait", "\x1b", {27}},
      {"two escapes", "\x1b\x1b", {27, 27}},
      {"escape then an arrow", "\x1b\x1b[A", {27, 0, 72}},
      {"unknown CSI swallowed whole", "\x1b[99~x\x1b[5;5;5qy", {'x', 'y'}},
      {"mouse and focus reports swallowed", "\x1b[<0;10;5M\x1b[I\x1b[Oz", {'z'}},
      {"private CSI swallowed", "\x1b[?1;2cz", {'z'}},
      {"overlong CSI swallowed to its end", "\x1b[" + std::string(40, '1') + "~k", {'k'}},
      {"broken CSI dropped, text after it kept", "\x1b[1\rk", {'k'}},
      {"escape inside a broken CSI starts afresh", "\x1b[1\x1b[B", {0, 80}},
      {"unfinished CSI at the wait is dropped", "\x1b[1;5", {}},
      {"unknown SS3 swallowed", "\x1bOzk", {'k'}},
      {"utf-8 to code page 437", "\xc3\xa9\xc3\xab\xc2\xa3\xe2\x94\x80", {130, 137, 156, 196}},
      {"utf-8 without a glyph is ignored", "\xe2\x82\xac\xf0\x9f\x98\x80k", {'k'}},
      {"invalid utf-8 dropped", "\xff\x80\xc3k\xe2\x94", {'k'}},
      {"overlong utf-8 dropped", "\xc0\xaf\xe0\x80\xaf!", {'!'}},
      {"surrogates dropped", "\xed\xa0\x80!", {'!'}},
      {"utf-8 whose continuation bytes open strings when raw",
       "\xc3\x9c\xc3\x9f\xe2\x95\x9d\xe2\x96\x90\xc3\x91\xc3\x89k",
       {154, 225, 188, 222, 165, 144, 'k'}},
      {"title by OSC ended by BEL", "\x1b]0;Crisis\x07k", {'k'}},
      {"OSC ended by ESC backslash", "\x1b]2;title\x1b\\k", {'k'}},
      {"OSC ended by 8-bit ST", "\x1b]0;title\x9ck", {'k'}},
      {"APC and PM", "\x1b_Gi=1;AAAA\x1b\\\x1b^private\x07k", {'k'}},
      {"string sequences hold escapes and controls", "\x1b]0;\x1b[A\r\x7f\x1b\x1b[x\x07k", {'k'}},
      {"8-bit DCS SOS OSC PM APC",
       "\x90q\x9c"
       "a\x98sos\x07"
       "b\x9d"
       "0;t\x1b\\"
       "c\x9eq\x9c"
       "d\x9f"
       "Gq\x9c"
       "e",
       {'a', 'b', 'c', 'd', 'e'}},
      {"a long pasted string is swallowed whole",
       "\x1b]52;c;" + std::string(100000, 'Q') + "\x07k",
       {'k'}},
      {"utf-8 inside a string is payload, not a terminator",
       "\x1b]0;\xc3\x9c\xc3\x9fX\x07k",
       {'k'}},
      {"a string left open is dropped at the wait", "\x1b]0;unfinished", {}},
      {"7-bit DCS and SOS in one burst",
       "\x1bP1+r544e\x1b\\a\x1bXsos text\x07"
       "b",
       {'a', 'b'}},
      {"ESC P and ESC X at the end are Alt-P and Alt-X", "\x1bX", {0, 45}},
      {"alt-backslash is Esc and the key", "\x1b\\", {27, '\\'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Decode(c.Bytes), c.Keys);
  }
}

// The C1 controls open what their 7-bit forms open: UTF-8-encoded (U+0080-U+009F) in a UTF-8
// locale, single bytes outside one, so a pasted title or cursor sequence types nothing.
TEST(KeyDecoder, C1ControlsOpenWhatTheirSevenBitFormsOpen) {
  struct LocaleCase {
    const char* Name;
    // Decides how a byte such as 0xc2 is read: as the first half of a character or control when
    // true, as an ignored high byte when false.
    bool Utf8;
    std::string Bytes;
    std::vector<int> Keys;
  };
  // In UTF-8 the byte 0xc2 leads both controls and ordinary characters, so only the second byte
  // tells them apart: \xc2\x9b opens a CSI, while \xc2\xa3 is the pound sign and types 156.
  const std::vector<LocaleCase> cases = {
      {"utf-8 OSC to utf-8 ST",
       true,
       "\xc2\x9d"
       "0;t\xc2\x9c"
       "ANNA",
       {'A', 'N', 'N', 'A'}},
      {"utf-8 OSC to BEL",
       true,
       "\xc2\x9d"
       "0;t\x07k",
       {'k'}},
      {"utf-8 OSC to ESC backslash",
       true,
       "\xc2\x9d"
       "0;t\x1b\\k",
       {'k'}},
      {"utf-8 DCS SOS PM APC",
       true,
       "\xc2\x90q\xc2\x9c"
       "a\xc2\x98sos\xc2\x9c"
       "b\xc2\x9eq\xc2\x9c"
       "c\xc2\x9fGq\xc2\x9c"
       "d",
       {'a', 'b', 'c', 'd'}},
      {"utf-8 CSI is a key sequence",
       true,
       "\xc2\x9b"
       "A\xc2\x9b"
       "5~\xc2\x9b"
       "1;5C",
       {0, 72, 0, 73, 0, 116}},
      {"utf-8 CSI unknown is swallowed",
       true,
       "\xc2\x9b"
       "0;0tk",
       {'k'}},
      {"utf-8 SS3",
       true,
       "\xc2\x8fP\xc2\x8f"
       "A",
       {0, 59, 0, 72}},
      {"utf-8 other C1 controls type nothing", true, "\xc2\x80\xc2\x85\xc2\x9c\xc2\x8dk", {'k'}},
      {"utf-8 string holds utf-8 text before its ST",
       true,
       "\xc2\x9d"
       "0;\xc3\xa9\xc2\x9c"
       "k",
       {'k'}},
      {"utf-8 characters next to C1 still type", true, "\xc3\xa9\xc2\xa3", {130, 156}},
      {"8-bit CSI is a key sequence",
       false,
       "\x9b"
       "A\x9b"
       "6~k",
       {0, 72, 0, 81, 'k'}},
      {"8-bit CSI unknown is swallowed",
       false,
       "\x9b"
       "0;0tk",
       {'k'}},
      {"8-bit OSC to 8-bit ST",
       false,
       "\x9d"
       "0;t\x9c"
       "ANNA",
       {'A', 'N', 'N', 'A'}},
      {"8-bit DCS SOS PM APC",
       false,
       "\x90q\x9c"
       "a\x98sos\x9c"
       "b\x9eq\x07"
       "c\x9fGq\x1b\\"
       "d",
       {'a', 'b', 'c', 'd'}},
      {"8-bit SS3", false, "\x8fQ", {0, 60}},
      {"8-bit other controls type nothing", false, "\x80\x85\x9c\x8dk", {'k'}},
      {"8-bit string holds high bytes",
       false,
       "\x9d"
       "0;\xc2\xe9\xc2\x9c"
       "k",
       {'k'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Decode(c.Bytes, true, c.Utf8), c.Keys);
  }
}

// A terminal ends any sequence or string at a CAN (0x18) or SUB (0x1A); what follows is typed
// at once, with no wait for the quiet time.
TEST(KeyDecoder, CanAndSubEndAnySequenceOrStringAtOnce) {
  // The cancelling byte is used up only when something is open. With nothing open it is a key of
  // its own, hence {24, 26} in the last row.
  const std::vector<Case> cases = {
      {"CAN ends an OSC", "\x1b]0;title\x18k", {'k'}},
      {"SUB ends an OSC", "\x1b]0;title\x1ak", {'k'}},
      {"CAN ends an APC and a PM", "\x1b_Gq\x18k\x1b^p\x1aj", {'k', 'j'}},
      {"CAN after ESC inside a string", "\x1b]0;t\x1b\x18k", {'k'}},
      {"CAN ends an 8-bit DCS", "\x90q\x18k", {'k'}},
      {"CAN ends a CSI", "\x1b[1;5\x18k", {'k'}},
      {"SUB ends an SS3", "\x1bO5\x1ak", {'k'}},
      {"CAN ends an overlong CSI", "\x1b[" + std::string(40, '1') + "\x18k", {'k'}},
      {"CAN ends a lone ESC's sequence", "\x1b\x18k", {'k'}},
      {"SUB ends a linux console key", "\x1b[[\x1ak", {'k'}},
      {"CAN and SUB alone are Ctrl-X and Ctrl-Z", "\x18\x1a", {24, 26}},
  };
  for (const bool utf8 : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (utf8 ? " (utf-8)" : " (8-bit)"));
      // No timeout here: the 'k' has to come out while the bytes are being fed, which shows that
      // CAN or SUB closed the sequence and not the quiet time.
      EXPECT_EQ(Decode(c.Bytes, false, utf8), c.Keys);
    }
  }
  SCOPED_TRACE("CAN ends a utf-8 OSC");
  EXPECT_EQ(Decode("\xc2\x9d"
                   "0;t\x18k",
                   false),
            (std::vector<int>{'k'}));
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  // The std::string matters: looping over the bare literal would also feed its terminating NUL,
  // which is a key in its own right.
  for (const char c : std::string("\x1b[2")) decoder.Feed(static_cast<std::uint8_t>(c), keys);
  EXPECT_TRUE(keys.empty());
  // An empty key list alone would look the same if the bytes had been thrown away; Waiting shows
  // that they are held.
  EXPECT_TRUE(decoder.Waiting());
  decoder.Feed('4', keys);
  decoder.Feed('~', keys);
  // ASSERT, because keys[0] below must exist.
  ASSERT_EQ(keys.size(), 1U);
  EXPECT_TRUE(keys[0].Extended);
  // 134 is F12, from the whole number 24. Had the '2' been lost between the reads, "\x1b[4~" would
  // give End, 79.
  EXPECT_EQ(keys[0].Code, 134);
  // The final '~' closes the sequence by itself, with no Timeout.
  EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoder, AnEscapeWaitsForTheRestOfItsSequence) {
  EXPECT_EQ(Decode("\x1b", false), (std::vector<int>{}));
  // 0xc3 begins a two-byte character, so it is held back just as an escape is.
  EXPECT_EQ(Decode("\xc3", false), (std::vector<int>{}));
}

TEST(KeyDecoder, WithoutUtf8HighBytesAreIgnored) {
  // The same two bytes type 130 in UTF-8 mode; here neither gives a key.
  EXPECT_EQ(Decode("\xc3\xa9k", true, false), (std::vector<int>{'k'}));
}

TEST(KeyDecoder, WithoutUtf8TheEightBitOpenersStillOpenStrings) {
  // 0x9d opens a string and 0x9c ends it, 0xc3 is ignored and 'k' is typed; then 0x90 opens
  // another, BEL ends it and 'j' is typed.
  EXPECT_EQ(Decode("\x9d"
                   "0;title\x9c\xc3k\x90q\x07j",
                   true, false),
            (std::vector<int>{'k', 'j'}));
}

// The terminal may stop in the middle of a string; once it is quiet for the string's wait,
// the string is dropped and typing goes on.
TEST(KeyDecoder, AStringLeftOpenIsDroppedAfterTheWaitAndTypingGoesOn) {
  for (const std::string opener : {"\x1b]", "\x1b_", "\x1b^", "\x9d", "\x90"}) {
    SCOPED_TRACE(opener);
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    // Adding to a std::string keeps the literal's terminating NUL out of the loop.
    for (const char c : opener + "0;half a ti") decoder.Feed(static_cast<std::uint8_t>(c), keys);
    EXPECT_TRUE(decoder.Waiting());
    decoder.Timeout(keys);
    EXPECT_FALSE(decoder.Waiting());
    for (const char c : std::string("tle\x07")) decoder.Feed(static_cast<std::uint8_t>(c), keys);
    // Exactly four keys, 't', 'l', 'e' and BEL, also proves that neither the half string nor the
    // Timeout typed anything.
    ASSERT_EQ(keys.size(), 4U);
    EXPECT_EQ(keys[0].Code, 't');
    // With the string already dropped, BEL has nothing to end and arrives as the control key 7.
    EXPECT_EQ(keys[3].Code, 7);
  }
}

}  // namespace

namespace {

// What a terminal sends: bytes, then a quiet of so many milliseconds.
struct Burst {
  std::string Bytes;
  int QuietMs;
};

constexpr int kLongQuiet = 60000;

// Keys as a reader gets them: each burst fed, then, where the decoder waits for more and the
// quiet lasts as long as its wait, the wait's end.
std::vector<int> DecodeBursts(const std::vector<Burst>& bursts) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  for (const Burst& burst : bursts) {
    for (const char c : burst.Bytes) decoder.Feed(static_cast<std::uint8_t>(c), keys);
    if (decoder.Waiting() && burst.QuietMs >= decoder.WaitMs()) decoder.Timeout(keys);
  }
  EXPECT_FALSE(decoder.Waiting()) << "the last burst ends in a long quiet";
  std::vector<int> codes;
  for (const auto& key : keys) {
    if (key.Extended) codes.push_back(0);
    codes.push_back(key.Code);
  }
  return codes;
}

struct BurstCase {
  const char* Name;
  std::vector<Burst> Bursts;
  std::vector<int> Keys;
};

// A string's body, once begun, lasts until its end or a second of quiet, so one that a slow
// link brings in pieces types nothing; the single key's wait still decides a lone Esc; ESC P
// and ESC X open DCS and SOS when more bytes follow in the same burst, and alone are Alt-P and
// Alt-X.
TEST(KeyDecoder, AStringThatArrivesInPiecesTypesNothingAndALoneEscOrAltKeyStaysOne) {
  const std::string longest(KeyDecoder::LongestString, 'Q');
  const std::vector<BurstCase> cases = {
      {"a title in pieces", {{"\x1b]0;ti", 300}, {"tle\x07k", kLongQuiet}}, {'k'}},
      {"a title in three pieces",
       {{"\x1b]0;a", 900}, {" long ", 900}, {"title\x07q", kLongQuiet}},
       {'q'}},
      {"an APC whose ESC \\ is split", {{"\x1b_Gi=1;QUFB\x1b", 500}, {"\\k", kLongQuiet}}, {'k'}},
      {"an 8-bit OSC in pieces",
       {{"\x9d"
         "0;t",
         700},
        {"itle\x9c"
         "k",
         kLongQuiet}},
       {'k'}},
      {"a UTF-8 OSC in pieces",
       {{"\xc2\x9d"
         "0;t",
         700},
        {"itle\xc2\x9c"
         "k",
         kLongQuiet}},
       {'k'}},
      {"a second of quiet drops the string and what follows types",
       {{"\x1b]0;ti", 1000}, {"tle", kLongQuiet}},
       {'t', 'l', 'e'}},
      {"CAN ends a string in pieces at once", {{"\x1b]0;ti", 300}, {"\x18k", kLongQuiet}}, {'k'}},
      {"a lone Esc after the single key's wait", {{"\x1b", 100}, {"k", kLongQuiet}}, {27, 'k'}},
      {"an Esc whose ] comes after the wait opens no string",
       {{"\x1b", 150}, {"]0;t\x07", kLongQuiet}},
       {27, ']', '0', ';', 't', 7}},
      {"a 7-bit DCS in one burst", {{"\x1bP1+r544e\x1b\\k", kLongQuiet}}, {'k'}},
      {"a 7-bit SOS in one burst", {{"\x1bXsome text\x1b\\k", kLongQuiet}}, {'k'}},
      {"a 7-bit DCS whose body comes in pieces",
       {{"\x1bP1+r", 400}, {"544e\x1b\\k", kLongQuiet}},
       {'k'}},
      {"Alt-P alone, then a key", {{"\x1bP", 50}, {"k", kLongQuiet}}, {0, 25, 'k'}},
      {"Alt-X alone, then a key", {{"\x1bX", 10}, {"k", kLongQuiet}}, {0, 45, 'k'}},
      {"Alt-P twice", {{"\x1bP", 40}, {"\x1bP", kLongQuiet}}, {0, 25, 0, 25}},
      {"Alt with a small p opens nothing", {{"\x1bpk", kLongQuiet}}, {0, 25, 'k'}},
      {"a string ends after its longest body and the bytes after it type",
       {{"\x1b]" + longest + "QQk", kLongQuiet}},
       {'Q', 'Q', 'k'}},
      {"a DCS ends after its longest body too", {{"\x1bP" + longest + "k", kLongQuiet}}, {'k'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodeBursts(c.Bursts), c.Keys);
  }
}

TEST(KeyDecoder, ItWaitsTheSingleKeysWaitForASequenceAndLongerInsideAString) {
  struct WaitCase {
    const char* Name;
    std::string Bytes;
    int WaitMs;
  };
  const WaitCase cases[] = {
      {"an Esc", "\x1b", KeyDecoder::SequenceWaitMs},
      {"a CSI", "\x1b[1;", KeyDecoder::SequenceWaitMs},
      {"a UTF-8 character", "\xc3", KeyDecoder::SequenceWaitMs},
      {"an OSC", "\x1b]0;ti", KeyDecoder::StringWaitMs},
      {"an ESC inside an OSC", "\x1b]0;ti\x1b", KeyDecoder::StringWaitMs},
      {"an 8-bit DCS", "\x90q", KeyDecoder::StringWaitMs},
      {"ESC P", "\x1bP", KeyDecoder::BurstWaitMs},
      {"a DCS begun", "\x1bPq", KeyDecoder::StringWaitMs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    for (const char ch : c.Bytes) decoder.Feed(static_cast<std::uint8_t>(ch), keys);
    EXPECT_TRUE(decoder.Waiting());
    EXPECT_EQ(decoder.WaitMs(), c.WaitMs);
  }
  static_assert(KeyDecoder::BurstWaitMs < KeyDecoder::SequenceWaitMs);
  static_assert(KeyDecoder::StringWaitMs >= 10 * KeyDecoder::SequenceWaitMs);
}

// A key file has no pauses: ESC P and ESC X there are Alt-P and Alt-X whatever follows.
TEST(KeyDecoder, UntimedEscPAndEscXAreAlwaysAltKeys) {
  KeyDecoder decoder(true, false);
  std::vector<KeyEvent> keys;
  for (const char c : std::string("\x1bPk\x1bXk")) decoder.Feed(static_cast<std::uint8_t>(c), keys);
  ASSERT_EQ(keys.size(), 4U);
  EXPECT_TRUE(keys[0].Extended && keys[0].Code == 25);
  EXPECT_EQ(keys[1].Code, 'k');
  EXPECT_TRUE(keys[2].Extended && keys[2].Code == 45);
  EXPECT_EQ(keys[3].Code, 'k');
}

}  // namespace
