#include "platform/text/plain_stream.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>

#include "campaign/title.hpp"
#include "support/memory_file_store.hpp"
#include "support/scripted_random.hpp"
#include "support/test_console.hpp"
#include "upkeep/shop.hpp"

namespace {

// The console's output through the plain stream, gathered at every wait as the plain device
// writes it; keys from a script.
class TranscriptDevice final : public ConsoleDevice {
 public:
  explicit TranscriptDevice(bool utf8) : stream_(utf8) {}
  void AddKeys(std::string_view bytes) { keys_.insert(keys_.end(), bytes.begin(), bytes.end()); }
  KeyEvent WaitForKey() override {
    if (keys_.empty()) throw KeysExhausted("no key left");
    // Through an unsigned byte, so that a key above 127 such as \xc4 becomes 196 and not a
    // negative code where char is signed.
    const auto key = static_cast<std::uint8_t>(keys_.front());
    keys_.pop_front();
    return KeyEvent{.Extended = false, .Code = key};
  }
  // The picture of the screen goes unused: the call only marks a moment when the gathered text
  // must be out, which is why box drawing typed by the player is echoed.
  void Show(const Screen& /*screen*/) override { transcript_ += stream_.Flush(); }
  void Wrote(OutputEvent event) override { stream_.Take(event); }
  void Delay(int /*milliseconds*/) override {}
  void ToneOn(int /*hertz*/) override {}
  void ToneOff() override {}
  [[noreturn]] void EndRun(int status) override { throw RunEnded{status}; }
  // Everything so far, as the next wait would write it.
  std::string Transcript() {
    transcript_ += stream_.Flush();
    return transcript_;
  }

 private:
  PlainStream stream_;
  std::deque<char> keys_;
  std::string transcript_;
};

struct PlainFixture {
  explicit PlainFixture(bool utf8 = true) : Device(utf8) {}
  TranscriptDevice Device;
  ::Console Console{Device};
  ScriptedRandom Random;
  MemoryFileStore Files;
  ::Game Game{Console, Random, Files};
};

struct StreamCase {
  const char* Name;
  void (*Write)(Console& io);
  const char* Keys;
  std::string Utf8;
  std::string Ascii;
};

const StreamCase kStreamCases[] = {
    {"a line end is a newline, without a carriage return",
     [](Console& io) {
       io.WriteText("Hi ");
       io.WriteLine("there");
       io.WriteLine();
       io.WriteText("Prompt? ");
     },
     "", "Hi there\n\nPrompt? ", "Hi there\n\nPrompt? "},
    {"a long line is never broken where the screen wraps",
     [](Console& io) { io.WriteLine(std::string(100, 'k')); }, "", std::string(100, 'k') + "\n",
     std::string(100, 'k') + "\n"},
    {"a cleared screen is one empty line, ending the line it cuts",
     [](Console& io) {
       // Here the clear follows a finished line and adds one newline; after the unfinished "b" it
       // adds two, so both leave exactly one empty line.
       io.WriteLine("a");
       io.ClearScreen();
       io.WriteText("b");
       io.ClearScreen();
       io.WriteText("c");
     },
     "", "a\n\nb\n\nc", "a\n\nb\n\nc"},
    {"the stream's start needs no empty line",
     [](Console& io) {
       io.ClearScreen();
       io.WriteText("a");
     },
     "", "a", "a"},
    {"numbers in plain decimal",
     [](Console& io) {
       io.WriteText(std::int16_t{-32768});
       io.WriteText(' ');
       io.WriteText(std::int16_t{507});
     },
     "", "-32768 507", "-32768 507"},
    {"the line editor echoes, erases with backspace-space-backspace and ends the line",
     [](Console& io) {
       // The first backspace finds an empty line and echoes nothing; the second erases the b, and
       // the carriage return comes out as a newline.
       io.WriteText("Name? ");
       (void)io.ReadLine(255);
       io.WriteText("next");
     },
     "\bAb\bx\r", "Name? Ab\b \bx\nnext", "Name? Ab\b \bx\nnext"},
    {"control bytes go out as their glyphs, 0 and 255 as blanks",
     [](Console& io) { io.WriteText(std::string_view("\x1b\x07\x0d\x00\xff\x82!", 7)); }, "",
     "\u2190\u2022\u266a  \u00e9!", "???  e!"},
    {"a rule of box drawing is left out with its line end",
     [](Console& io) {
       io.WriteLine("\xda\xc4\xc4\xc2\xc4\xbf");
       io.WriteLine("\xb3 a \xb3 b \xb3");
       // Bars and blanks without a word count as a rule too, so of these four frame rows only the
       // one with a and b is written.
       io.WriteLine("  \xb3   \xb3  ");
       io.WriteLine("\xc0\xc4\xc1\xd9");
       io.WriteLine("after");
     },
     "", "\u2502 a \u2502 b \u2502\nafter\n", "| a | b |\nafter\n"},
    {"blanks alone are a line of their own",
     [](Console& io) {
       io.WriteLine("   ");
       io.WriteLine("x");
     },
     "", "   \nx\n", "   \nx\n"},
    {"box drawing typed into the line editor is echoed, since every key read shows the line",
     [](Console& io) {
       io.WriteLine("Code:");
       (void)io.ReadLine(255);
     },
     "\xc4\xc4\r", "Code:\n\u2500\u2500\n", "Code:\n--\n"},
    {"a picture is left out, line ends and all; text after it stays",
     [](Console& io) {
       io.BeginPicture();
       io.WriteLine("  *  art  *  ");
       // Eighty characters fill a screen row, and the wrap this causes must leave no newline
       // behind either.
       io.WriteText(std::string(80, '#'));
       io.EndPicture();
       io.WriteLine("caption");
     },
     "", "caption\n", "caption\n"},
};

TEST(PlainStream, WritesWhatTheConsoleWritesInOrder) {
  for (const bool utf8 : {true, false}) {
    for (const auto& c : kStreamCases) {
      SCOPED_TRACE(std::string(c.Name) + (utf8 ? " (UTF-8)" : " (ASCII)"));
      PlainFixture plain(utf8);
      plain.Device.AddKeys(c.Keys);
      c.Write(plain.Console);
      EXPECT_EQ(plain.Device.Transcript(), utf8 ? c.Utf8 : c.Ascii);
    }
  }
}

TEST(PlainStream, NoByteEverGoesOutAsAnEscapeOrOtherControlCode) {
  for (const bool utf8 : {true, false}) {
    PlainFixture plain(utf8);
    for (int byte = 0; byte < 256; ++byte) plain.Console.WriteText(static_cast<char>(byte));
    const std::string out = plain.Device.Transcript();
    for (const char c : out) {
      // Without the cast the bytes of UTF-8 glyphs would be negative where char is signed and
      // count as below 32. Newlines are refused too: 10 and 13 were written as characters, so they
      // must come out as glyphs.
      EXPECT_FALSE(static_cast<unsigned char>(c) < 32 || c == 127) << static_cast<int>(c);
    }
  }
}

TEST(PlainStream, TheTitleGivesItsCaptionAndPromptWithoutThePicture) {
  PlainFixture plain;
  plain.Device.AddKeys("k");
  plain.Console.ClearScreen();
  ShowTitle(plain.Game);
  EXPECT_EQ(plain.Device.Transcript(),
            "  The Federation's last hope is a Crisis type spaceship.\n\n\n"
            "Press any key to continue\n");
  // The screen still shows the whole picture.
  EXPECT_EQ(plain.Console.View().RowText(0).substr(0, 3), "\xc9\xcd\xcd");
}

TEST(PlainStream, TheShopReadsAsItsWordsWithoutTheFrameRules) {
  PlainFixture plain;
  plain.Game.State.Level = 1;
  // One key has to be enough: a further wait in the shop would throw KeysExhausted.
  plain.Device.AddKeys("q");
  RunShop(plain.Game);
  EXPECT_EQ(plain.Device.Transcript(),
            "\u2502 Phaser POWER \u2502 Shield POWER  \u2502 Photon Torp. \u2502\n"
            "\u2502  10 per unit \u2502   1 per unit  \u2502 100 PER UNIT \u2502\n"
            "       1               2               3            Q to QUIT \n");
}

}  // namespace
