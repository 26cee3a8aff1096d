// The day's game: its seed is the date as YYYYMMDD, the date is the one in UTC of the moment,
// a date's text reads back only where it is a day of the calendar, and a recording names the
// day right after its seed, that day's seed, or is refused.

#include "recording/daily_game.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "program/session.hpp"
#include "recording/recording_reader.hpp"
#include "recording/recording_writer.hpp"
#include "support/memory_file_store.hpp"
#include "support/recording_support.hpp"
#include "support/test_console.hpp"

namespace {

TEST(DailyGame, TheSeedIsTheDateWrittenAsYYYYMMDD) {
  const struct {
    CalendarDate Date;
    std::uint64_t Seed = 0;
  } cases[] = {
      {{.Year = 2027, .Month = 1, .Day = 4}, 20270104},
      {{.Year = 2026, .Month = 12, .Day = 31}, 20261231},
      {{.Year = 2028, .Month = 2, .Day = 29}, 20280229},
      {{.Year = 1, .Month = 1, .Day = 1}, 10101},
      {{.Year = 9999, .Month = 12, .Day = 31}, 99991231},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DateText(c.Date));
    EXPECT_EQ(DailySeed(c.Date), c.Seed);
  }
}

TEST(DailyGame, AMomentIsTheDayAndTimeOfUtc) {
  const struct {
    std::int64_t Seconds;
    std::string Date;
    int Hour, Minute, Second;
  } cases[] = {
      {0, "1970-01-01", 0, 0, 0},
      {-1, "1969-12-31", 23, 59, 59},
      {1799064005, "2027-01-04", 12, 0, 5},
      {951868799, "2000-02-29", 23, 59, 59},  // a leap day of a year divisible by 400
      {1709164800, "2024-02-29", 0, 0, 0},
      {4107542400, "2100-03-01", 0, 0, 0},   // 2100 has no leap day
      {2147483648, "2038-01-19", 3, 14, 8},  // past 32-bit seconds
      {253402300799, "9999-12-31", 23, 59, 59},
      {-62135596800, "0001-01-01", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Seconds);
    const UtcTime time = UtcTimeOf(c.Seconds);
    EXPECT_EQ(DateText(time.Date), c.Date);
    EXPECT_EQ(time.Hour, c.Hour);
    EXPECT_EQ(time.Minute, c.Minute);
    EXPECT_EQ(time.Second, c.Second);
  }
}

TEST(DailyGame, EveryDayOfFourHundredYearsFollowsTheDayBefore) {
  constexpr std::int64_t kDay = 86400;
  CalendarDate expected{.Year = 1970, .Month = 1, .Day = 1};
  for (std::int64_t day = 0; day < 146097; ++day) {
    const CalendarDate date = UtcTimeOf(day * kDay + kDay - 1).Date;
    ASSERT_EQ(date, expected) << DateText(date) << " on day " << day;
    ASSERT_TRUE(IsCalendarDate(date));
    ASSERT_EQ(DateFromText(DateText(date)), date);
    expected.Day += 1;
    if (!IsCalendarDate(expected)) {
      expected.Day = 1;
      if (++expected.Month > 12) {
        expected.Month = 1;
        ++expected.Year;
      }
    }
  }
}

TEST(DailyGame, ADatesTextReadsBackOnlyWhereItIsADayOfTheCalendar) {
  const struct {
    std::string Text;
    bool Good;
  } cases[] = {
      {"2027-01-04", true},  {"2028-02-29", true},  {"2000-02-29", true},   {"0001-01-01", true},
      {"9999-12-31", true},  {"2027-02-29", false}, {"1900-02-29", false},  {"2027-04-31", false},
      {"2027-13-01", false}, {"2027-00-10", false}, {"2027-01-00", false},  {"0000-01-01", false},
      {"2027-1-04", false},  {"20270104", false},   {"2027-01-04 ", false}, {"2027/01/04", false},
      {"2O27-01-04", false}, {"", false},           {"+027-01-04", false},  {"2027-01-4x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto date = DateFromText(c.Text);
    EXPECT_EQ(date.has_value(), c.Good);
    if (date) {
      EXPECT_EQ(DateText(*date), c.Text);
    }
  }
}

const std::string kDailyHeader = "crisis-recording 1\nprogram crisis 1.0.0\nseed 20270104\n";

TEST(DailyGame, ARecordingOfTheDaysGameNamesItsDateAfterItsSeed) {
  StringOutput output;
  RecordingWriter writer(output, {.Program = "crisis 1.0.0",
                                  .Seed = 20270104,
                                  .Daily = CalendarDate{.Year = 2027, .Month = 1, .Day = 4}});
  writer.Key({.Extended = false, .Code = 'x'});
  EXPECT_EQ(output.Text(), kDailyHeader + "daily 2027-01-04\nkeys x");

  for (const std::string& text :
       {output.Text(), kDailyHeader + "# the day\n\ndaily 2027-01-04\n"}) {
    SCOPED_TRACE(text);
    StringReading file(text);
    RecordingReader reader(file, [] {});
    ASSERT_TRUE(reader.ReadHeader()) << reader.Problem();
    EXPECT_EQ(reader.Header().Seed, 20270104U);
    EXPECT_EQ(reader.Header().Daily, (CalendarDate{.Year = 2027, .Month = 1, .Day = 4}));
  }
  // Without the line, a game of the same seed is no day's game; its first step is read.
  StringReading file(kDailyHeader + "keys x\n");
  RecordingReader reader(file, [] {});
  ASSERT_TRUE(reader.ReadHeader());
  EXPECT_FALSE(reader.Header().Daily.has_value());
  const RecordingStep step = reader.Take();
  EXPECT_EQ(step.What, RecordingStep::Kind::Key);
  EXPECT_EQ(step.Line, 4);
  EXPECT_EQ(reader.Take().What, RecordingStep::Kind::Finished);
}

TEST(DailyGame, ADailyLineThatIsNoDayOrNotTheSeedsOrElsewhereIsRefused) {
  const struct {
    std::string Text;
    bool InTheHeader;  // refused before any step, as a file that is no recording
    std::string Problem;
  } cases[] = {
      {kDailyHeader + "daily 2027-02-30\n", true,
       "line 4: \"2027-02-30\" is no date: the day's game is \"daily YYYY-MM-DD\""},
      {kDailyHeader + "daily 27-01-04\n", true,
       "line 4: \"27-01-04\" is no date: the day's game is \"daily YYYY-MM-DD\""},
      {kDailyHeader + "daily\n", true,
       "line 4: \"\" is no date: the day's game is \"daily YYYY-MM-DD\""},
      {kDailyHeader + "daily 2027-01-05\n", true,
       "line 4: the day's game of 2027-01-05 has the seed 20270105, not 20270104"},
      {"crisis-recording 1\nprogram crisis 1.0.0\nseed 1\ndaily 2027-01-04\n", true,
       "line 4: the day's game of 2027-01-04 has the seed 20270104, not 1"},
      {kDailyHeader + "keys x\ndaily 2027-01-04\n", false,
       "line 5: the day's date belongs right after the seed"},
      {kDailyHeader + "daily 2027-01-04\ndaily 2027-01-04\n", false,
       "line 5: the day's date belongs right after the seed"},
      {kDailyHeader + "dailyx 2027-01-04\n", false, "line 4: \"dailyx\" is no line of a recording"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    StringReading file(c.Text);
    RecordingReader reader(file, [] {});
    const bool header = reader.ReadHeader();
    EXPECT_EQ(header, !c.InTheHeader);
    while (header && reader.Peek().What == RecordingStep::Kind::Key) (void)reader.Take();
    if (header) {
      EXPECT_EQ(reader.Take().What, RecordingStep::Kind::Broken);
    }
    EXPECT_EQ(reader.Problem(), c.Problem);
  }
}

// Plays the plan on the test console with the keys given: what was told at the end.
std::vector<ClosingWord> Played(SessionPlan plan, const std::string& keys) {
  std::vector<ClosingWord> words;
  plan.Tell = [&words](const ClosingWord& word) { words.push_back(word); };
  TestDevice device;
  device.AddKeys(keys);
  MemoryFileStore files;
  try {
    PlaySession(device, files, plan);
  } catch (const RunEnded&) {
  }
  return words;
}

TEST(DailyGame, TheReplaysCheckNamesTheDaysGame) {
  StringOutput output;
  const CalendarDate day{.Year = 2027, .Month = 1, .Day = 4};
  // A new campaign, its code typed wrong after the briefing: the game ends.
  const std::string keys = "xnAnna\rNova\rk!!!!!\rk";
  SessionPlan recorded;
  recorded.Seed = DailySeed(day);
  recorded.Daily = day;
  recorded.Record = &output;
  recorded.Program = "crisis 1.0.0";
  (void)Played(recorded, keys);
  ASSERT_NE(output.Text().find(kDailyHeader + "daily 2027-01-04\n"), std::string::npos);
  StringReading file(output.Text());
  RecordingReader reader(file, [] {});
  ASSERT_TRUE(reader.ReadHeader()) << reader.Problem();
  SessionPlan replayed;
  replayed.Fast = true;
  replayed.Replay = &reader;
  const std::vector<ClosingWord> words = Played(replayed, "");
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.back().What, ClosingWord::Kind::Summary);
  EXPECT_EQ(words.back().Line,
            "The replay matches the recording: 0 turns, level 0, score 0, wrong code; the day's "
            "game of 2027-01-04");
}

}  // namespace
