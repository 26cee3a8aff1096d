// The kept games' names: the time the game began in UTC and its seed, sorting as the games were
// played, and the oldest beyond the last hundred chosen to go, never the game just begun.

#include "program/kept_games.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

UtcTime At(int year, int month, int day, int hour, int minute, int second) {
  return {.Date = {.Year = year, .Month = month, .Day = day},
          .Hour = hour,
          .Minute = minute,
          .Second = second};
}

TEST(KeptGames, AGameIsNamedByItsTimeInUtcAndItsSeed) {
  const struct {
    UtcTime Begun;
    std::uint64_t Seed;
    int Attempt;
    std::string Name;
  } cases[] = {
      {At(2027, 1, 4, 12, 0, 5), 20270104, 1, "2027-01-04T12-00-05Z-20270104.crec"},
      {At(2027, 1, 4, 12, 0, 5), 20270104, 2, "2027-01-04T12-00-05Z-20270104-2.crec"},
      {At(1999, 12, 31, 23, 59, 59), 0, 1, "1999-12-31T23-59-59Z-0.crec"},
      {At(2027, 1, 4, 9, 8, 7), 18446744073709551615ULL, 1,
       "2027-01-04T09-08-07Z-18446744073709551615.crec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(KeptGameName(c.Begun, c.Seed, c.Attempt), c.Name);
    EXPECT_TRUE(IsKeptGameName(c.Name));
  }
}

TEST(KeptGames, OnlyNamesOfThatShapeAreKeptGames) {
  for (const char* name :
       {"game.crec", "2027-01-04T12-00-05Z-20270104.txt", "2027-01-04T12-00-05Z-.crec",
        "2027-01-04T12-00-05Z-2027x.crec", "2027-01-04 12-00-05Z-1.crec",
        "2027-01-04T12-00-05Z-1-.crec", "2027-01-04T12-00-05Z-1-2-3.crec",
        "x2027-01-04T12-00-05Z-1.crec", "2027-01-04T12-00-05Z-1.crec.tmp", ".crec", "",
        "2027-01-04T12-00-05Z-123456789012345678901.crec"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsKeptGameName(name));
  }
}

// The names of `count` games, one a minute from 2027-01-04 00:00, with seeds that sort
// otherwise than the times.
std::vector<std::string> Games(int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    names.push_back(
        KeptGameName(At(2027, 1, 4, i / 60, i % 60, 0), static_cast<std::uint64_t>(1000 - i)));
  }
  return names;
}

TEST(KeptGames, TheOldestGoFirstSoThatTheLastHundredAreKept) {
  std::vector<std::string> names = Games(101);
  const std::string newest = names.back();
  names.emplace_back("notes.txt");  // not a game: never counted, never removed
  names.emplace_back("2027-01-04T00-00-00Z-7.crec.partial");
  const std::vector<std::string> gone = KeptGamesBeyond(names, newest);
  EXPECT_EQ(gone, std::vector<std::string>{Games(1)});

  std::vector<std::string> many = Games(130);
  std::vector<std::string> expected(many.begin(), many.begin() + 30);
  EXPECT_EQ(KeptGamesBeyond(many, many.back()), expected);
  EXPECT_TRUE(KeptGamesBeyond(Games(100), Games(100).back()).empty());
  EXPECT_TRUE(KeptGamesBeyond(Games(5), Games(5).back()).empty());
}

TEST(KeptGames, TheGameJustBegunStaysWhateverItsTime) {
  // A clock set back: the new game's name sorts before every other.
  std::vector<std::string> names = Games(100);
  const std::string begun = KeptGameName(At(2020, 1, 1, 0, 0, 0), 5);
  names.push_back(begun);
  const std::vector<std::string> gone = KeptGamesBeyond(names, begun);
  ASSERT_EQ(gone.size(), 1U);
  EXPECT_EQ(gone[0], Games(1)[0]);
}

}  // namespace
