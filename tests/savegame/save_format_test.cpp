#include "savegame/save_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "savegame/save_test_support.hpp"

namespace {

using Result = ReadOutcome::Result;

// Hands out `bytes` at most `chunk` at a time; counts what it handed out.
ReadOutcome ReadInChunks(std::string_view bytes, std::size_t chunk,
                         std::size_t* handedOut = nullptr, std::size_t limit = SavedDataLimit) {
  std::size_t next = 0;
  const ByteFill fill = [&](char* into, std::size_t room) -> std::ptrdiff_t {
    const std::size_t count = std::min({room, chunk, bytes.size() - next});
    std::memcpy(into, bytes.data() + next, count);
    next += count;
    return static_cast<std::ptrdiff_t>(count);
  };
  ReadOutcome outcome = ReadSaveBytes(fill, limit);
  if (handedOut != nullptr) *handedOut = next;
  return outcome;
}

// Reads the bytes in pieces of several sizes, so buffer edges fall everywhere, and checks that
// every reading agrees.
ReadOutcome Read(std::string_view bytes) {
  // One more than the size keeps the chunk above 0 even for an empty text.
  ReadOutcome whole = ReadInChunks(bytes, bytes.size() + 1);
  // Pieces of 1 byte put an edge between the CR and LF of a line; 255 and 256 lie at and just past
  // the longest text a field keeps.
  for (const std::size_t chunk : {1U, 2U, 7U, 255U, 256U}) {
    const ReadOutcome pieces = ReadInChunks(bytes, chunk);
    EXPECT_EQ(pieces.What, whole.What) << "in pieces of " << chunk;
    EXPECT_EQ(pieces.Line, whole.Line) << "in pieces of " << chunk;
    EXPECT_EQ(pieces.Campaign, whole.Campaign) << "in pieces of " << chunk;
  }
  return whole;
}

// The last line gets its CR LF too, so two empty lines make 4 bytes.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string file;
  for (const std::string_view line : lines) (file += line) += "\r\n";
  return file;
}

// Anna's Nova at level 1, whose save is 187 bytes.
const SavedCampaign kLevel1Campaign{"Anna", "Nova", 120, -15, 1, 95, 95, 21, 9, "Q7#kz"};

TEST(SaveFileText, ALevel1CampaignIsTenLinesAndATailOf140Spaces) {
  const std::string expected =
      Lines({"Anna", "Nova", "120", "-15", "1", "95", "95", "21", "9", "Q7#kz"}) +
      std::string(140, ' ');
  // The texts take 27 bytes, ten line ends 20 and the tail 140.
  EXPECT_EQ(expected.size(), 187U);
  EXPECT_EQ(SaveFileText(kLevel1Campaign), expected);
}

TEST(SaveFileText, NumbersAreShortestDecimalAndEmptyTextsAreEmptyLines) {
  // Holds both ends of the 16-bit range, and 10 and -100, whose closing zeros must stay.
  const SavedCampaign extremes{"", "", -32768, 32767, 0, -1, 10, -100, 7, ""};
  EXPECT_EQ(
      SaveFileText(extremes),
      Lines({"", "", "-32768", "32767", "0", "-1", "10", "-100", "7", ""}) + std::string(140, ' '));
}

TEST(ReadSaveBytes, ReadsALevel1CampaignBack) {
  const ReadOutcome outcome = Read(SaveFileText(kLevel1Campaign));
  EXPECT_EQ(outcome.What, Result::Loaded);
  EXPECT_EQ(outcome.Campaign, kLevel1Campaign);
}

// The number line is the score; the lines after it show that the reader stays in step.
std::string FileWithScoreLine(std::string_view scoreLine) {
  // `scoreLine` may hold line ends of its own. The fields after it must still arrive as 2 to 7 and
  // CODE, which fails if the reader takes too few or too many lines for the score.
  return Lines({"Anna", "Nova"}) + std::string(scoreLine) + "\r\n" +
         Lines({"2", "3", "4", "5", "6", "7", "CODE"});
}

TEST(ReadSaveBytes, NumberLinesLoadTheirLow16Bits) {
  const struct {
    std::string Line;
    std::int16_t Value;
  } cases[] = {
      {"12 points", 12},
      {"   \t \t34", 34},
      {"+7", 7},
      {"-15", -15},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"+$10", 16},
      {"-$1", -1},
      {"-$FFFFFFFF", 1},
      {"$00000000ff", 255},
      {"32768", -32768},
      {"65535", -1},
      {"65536", 0},
      {"2147483647", -1},
      {"-2147483648", 0},
      {"$FFFFFFFF", -1},
      {"-$80000000", 0},
      {"12\t34", 12},
      {"\r\n\r\n  \r\n\t\r\n42", 42},  // blank lines before the number
      {"\n\x01\x1f 9", 9},             // any byte up to 32 is passed over
      {std::string(100000, ' ') + "5", 5},
      {"5 " + std::string(100000, 'x'), 5},
      {std::string(32, '0') + "5", 0},  // the number's text is its first 32 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line.substr(0, 40));
    const ReadOutcome outcome = Read(FileWithScoreLine(c.Line));
    ASSERT_EQ(outcome.What, Result::Loaded);
    EXPECT_EQ(outcome.Campaign.Score, c.Value);
    EXPECT_EQ(outcome.Campaign.Experience, 2);
    EXPECT_EQ(outcome.Campaign.Torpedoes, 7);
    EXPECT_EQ(outcome.Campaign.Code, "CODE");
  }
}

TEST(ReadSaveBytes, RefusesNumbersThatBreakTheRulesAndNamesTheirLine) {
  const struct {
    std::string Line;
    int FileLine;
  } cases[] = {
      {"2147483648", 3},  {"-2147483649", 3}, {"$123456789", 3},
      {"abc", 3},         {"12abc", 3},       {"$1G", 3},
      {"-", 3},           {"+", 3},           {"$", 3},
      {"-$", 3},          {"+-5", 3},         {"$-5", 3},
      {"5\x7f", 3},       {"5\xe9", 3},       {"1" + std::string(31, '0'), 3},
      {"\r\n\r\nabc", 5},  // counted from the line where the text starts
      {"\n\nabc", 3},      // a lone LF starts no line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const ReadOutcome outcome = Read(FileWithScoreLine(c.Line));
    EXPECT_EQ(outcome.What, Result::NotANumber);
    EXPECT_EQ(outcome.Line, c.FileLine);
    EXPECT_EQ(outcome.Campaign, SavedCampaign{}) << "a refused file gives nothing";
  }
}

TEST(ReadSaveBytes, NamesTheLineOfALaterBrokenNumber) {
  const ReadOutcome outcome =
      Read(Lines({"Anna", "Nova", "1", "2", "3", "4", "5", "six", "7", "CODE"}));
  EXPECT_EQ(outcome.What, Result::NotANumber);
  EXPECT_EQ(outcome.Line, 8);
}

TEST(ReadSaveBytes, TextFieldsEndAtCarriageReturnAndKeep255Bytes) {
  const std::string longName(100000, 'A');
  const ReadOutcome outcome =
      Read(Lines({longName, "Nova", "1", "2", "3", "4", "5", "6", "7", "C"}));
  EXPECT_EQ(outcome.What, Result::Loaded);
  EXPECT_EQ(outcome.Campaign.FirstName, std::string(255, 'A'));
  EXPECT_EQ(outcome.Campaign.ShipName, "Nova");
  EXPECT_EQ(outcome.Campaign.Score, 1);
  EXPECT_EQ(outcome.Campaign.Code, "C");
}

TEST(ReadSaveBytes, ACarriageReturnWithoutLineFeedEndsALineToo) {
  const ReadOutcome outcome = Read("Anna\rNova\r1\r2\r3\r4\r5\r6\r7\rCODE\r");
  EXPECT_EQ(outcome.Campaign, (SavedCampaign{"Anna", "Nova", 1, 2, 3, 4, 5, 6, 7, "CODE"}));
}

TEST(ReadSaveBytes, LineFeedsAloneAreOrdinaryBytes) {
  std::string unixFile = SaveFileText(kLevel1Campaign);
  std::erase(unixFile, '\r');
  const ReadOutcome outcome = Read(unixFile);
  EXPECT_EQ(outcome.What, Result::Loaded);
  EXPECT_EQ(outcome.Campaign, (SavedCampaign{unixFile, "", 0, 0, 0, 0, 0, 0, 0, ""}));

  const std::string longer = std::string(200, 'x') + "\n" + std::string(200, 'y') + "\n";
  EXPECT_EQ(Read(longer).Campaign.FirstName, longer.substr(0, 255));
}

TEST(ReadSaveBytes, AShortFileGivesEmptyTextsAndZeros) {
  const ReadOutcome five = Read(Lines({"Anna", "Nova", "120", "-15", "1"}));
  EXPECT_EQ(five.What, Result::Loaded);
  EXPECT_EQ(five.Campaign, (SavedCampaign{"Anna", "Nova", 120, -15, 1, 0, 0, 0, 0, ""}));
  EXPECT_EQ(Read("").Campaign, SavedCampaign{});
  EXPECT_EQ(Read("").What, Result::Loaded);
  EXPECT_EQ(Read("Anna").Campaign.FirstName, "Anna");
}

TEST(ReadSaveBytes, Byte26EndsTheData) {
  const struct {
    std::string File;
    SavedCampaign Campaign;
  } cases[] = {
      {"An\x1Ana\r\n" + Lines({"Nova", "120", "1", "2", "3", "4", "5", "6", "CODE"}),
       {"An", "", 0, 0, 0, 0, 0, 0, 0, ""}},
      {Lines({"Anna", "Nova"}) +
           "1\x1A"
           "20\r\n" +
           Lines({"1", "2", "3", "4", "5", "6", "CODE"}),
       {"Anna", "Nova", 1, 0, 0, 0, 0, 0, 0, ""}},
      {Lines({"Anna", "Nova"}) + "  \x1A 120\r\n" + Lines({"1", "2", "3", "4", "5", "6", "CODE"}),
       {"Anna", "Nova", 0, 0, 0, 0, 0, 0, 0, ""}},
      {Lines({"Anna", "Nova", "1", "2", "3", "4", "5", "6", "7"}) + "CO\x1A"
                                                                    "DE\r\n",
       {"Anna", "Nova", 1, 2, 3, 4, 5, 6, 7, "CO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const ReadOutcome outcome = Read(c.File);
    EXPECT_EQ(outcome.What, Result::Loaded);
    EXPECT_EQ(outcome.Campaign, c.Campaign);
  }
}

TEST(ReadSaveBytes, NeverReadsPastTheTenLines) {
  const std::string file = SaveFileText(kLevel1Campaign) + std::string(1000000, 'z');
  std::size_t handedOut = 0;
  const ReadOutcome outcome = ReadInChunks(file, 64, &handedOut);
  EXPECT_EQ(outcome.Campaign, kLevel1Campaign);
  EXPECT_LT(handedOut, 1000U);
}

// Bytes that never end, as a sparse file of many gigabytes or a file of /proc gives them: the
// reader refuses them once the ten lines have run past the limit, and asks for little more.
TEST(ReadSaveBytes, DataThatNeverEndsIsRefusedAtTheLimit) {
  const struct {
    const char* Name;
    std::string Start;
    char Forever;
  } cases[] = {
      {"zeros in the first line", "", '\0'},
      {"a line of letters", "Anna\r\nNova\r\n12", 'x'},
      {"blanks before a number", "Anna\r\nNova\r\n", ' '},
      {"line feeds", "Anna\r\n", '\n'},
  };
  constexpr std::size_t kGiveUpAt = SavedDataLimit + (std::size_t{1} << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::size_t handedOut = 0;
    const ByteFill endless = [&](char* into, std::size_t room) -> std::ptrdiff_t {
      if (handedOut >= kGiveUpAt) return 0;  // the reader did not stop: end the test
      for (std::size_t i = 0; i < room; ++i, ++handedOut) {
        into[i] = handedOut < c.Start.size() ? c.Start[handedOut] : c.Forever;
      }
      return static_cast<std::ptrdiff_t>(room);
    };
    const ReadOutcome outcome = ReadSaveBytes(endless);
    EXPECT_EQ(outcome.What, Result::TooLarge);
    EXPECT_EQ(outcome.Campaign, SavedCampaign{});
    EXPECT_GE(handedOut, SavedDataLimit);
    EXPECT_LT(handedOut, kGiveUpAt);
  }
}

// The limit counts the bytes up to the end of the tenth line; what follows is never read.
TEST(ReadSaveBytes, TheLimitIsOnTheTenLinesAlone) {
  const std::string written = SaveFileText(kLevel1Campaign);
  const std::string tenLines = written.substr(0, written.rfind('\r') + 1);  // up to the last CR
  const std::size_t limit = tenLines.size();
  const auto readWithLimit = [&](std::string_view bytes, std::size_t chunk) {
    return ReadInChunks(bytes, chunk, nullptr, limit);
  };
  for (const std::size_t chunk : {1U, 7U, 4096U}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(readWithLimit(tenLines, chunk).What, Result::Loaded);
    EXPECT_EQ(readWithLimit(tenLines, chunk).Campaign, kLevel1Campaign);
    EXPECT_EQ(readWithLimit(tenLines + "\n" + std::string(1000, 'z'), chunk).Campaign,
              kLevel1Campaign);
    EXPECT_EQ(readWithLimit(" " + tenLines, chunk).What, Result::TooLarge);
    EXPECT_EQ(readWithLimit(tenLines.substr(0, 30), chunk).What, Result::Loaded)
        << "a short file within the limit loads";
  }
}

// A file that takes reads of some sizes only (/proc/self/pagemap takes multiples of 8 bytes)
// is read whole; a read it refuses is an error, never the end of the file.
TEST(ReadSaveBytes, ReadsInSizesThatFussyFilesTakeAndARefusedReadIsAnError) {
  const std::string file = SaveFileText(kLevel1Campaign);
  std::size_t next = 0;
  const ByteFill fussy = [&](char* into, std::size_t room) -> std::ptrdiff_t {
    if (room % 8 != 0) return -1;
    const std::size_t count = std::min(room, file.size() - next);
    std::copy_n(file.data() + next, count, into);
    next += count;
    return static_cast<std::ptrdiff_t>(count);
  };
  EXPECT_EQ(ReadSaveBytes(fussy).Campaign, kLevel1Campaign);

  const ByteFill refusing = [](char*, std::size_t) -> std::ptrdiff_t { return -1; };
  EXPECT_EQ(ReadSaveBytes(refusing).What, Result::Unreadable);
}

TEST(ReadSaveBytes, AReadErrorMakesTheFileUnreadable) {
  const std::string file = SaveFileText(kLevel1Campaign);
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{10}, std::size_t{30}}) {
    SCOPED_TRACE(failAt);
    std::size_t next = 0;
    const ByteFill fill = [&](char* into, std::size_t) -> std::ptrdiff_t {
      if (next == failAt) return -1;
      into[0] = file[next++];
      return 1;
    };
    const ReadOutcome outcome = ReadSaveBytes(fill);
    EXPECT_EQ(outcome.What, Result::Unreadable);
    EXPECT_EQ(outcome.Campaign, SavedCampaign{});
  }
}

// Texts of any bytes but CR, LF and 26, any numbers: what is written reads back the same.
TEST(ReadSaveBytes, AnyCampaignWithoutLineBytesReadsBackAsWritten) {
  std::mt19937 generator(20240601);
  std::uniform_int_distribution<int> byteDraw(0, 255);
  std::uniform_int_distribution<int> numberDraw(-32768, 32767);
  std::uniform_int_distribution<int> lengthDraw(0, 255);
  const auto text = [&] {
    const int shape = byteDraw(generator) % 4;  // empty and full texts come often
    const int length = shape == 0 ? 0 : shape == 1 ? 255 : lengthDraw(generator);
    std::string t;
    while (static_cast<int>(t.size()) < length) {
      const char c = static_cast<char>(byteDraw(generator));
      if (c != '\r' && c != '\n' && c != '\x1A') t.push_back(c);
    }
    return t;
  };
  const auto number = [&] { return static_cast<std::int16_t>(numberDraw(generator)); };
  for (int i = 0; i < 2000; ++i) {
    SavedCampaign c;
    c.FirstName = text();
    c.ShipName = text();
    for (std::int16_t* field : {&c.Score, &c.Experience, &c.Level, &c.MaxShields, &c.Shields,
                                &c.WeaponLevel, &c.Torpedoes}) {
      *field = number();
    }
    c.Code = text();
    const ReadOutcome outcome =
        ReadInChunks(SaveFileText(c), 1 + static_cast<std::size_t>(i % 300));
    ASSERT_EQ(outcome.What, Result::Loaded) << "campaign " << i;
    ASSERT_EQ(outcome.Campaign, c) << "campaign " << i;
  }
}

}  // namespace
