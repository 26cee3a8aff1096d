#include "campaign/new_campaign.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "campaign/run_game.hpp"
#include "support/memory_file_store.hpp"
#include "support/test_game.hpp"

namespace {

using Events = std::vector<DeviceEvent>;

std::vector<std::string> Rows(const Screen& screen, int first, int count) {
  std::vector<std::string> rows;
  for (int row = first; row < first + count; ++row) rows.push_back(RowTrimmed(screen, row));
  return rows;
}

// Takes the colour first, the reverse of the vector constructor it calls. Both are integers, so
// swapped arguments would still compile.
std::vector<int> Repeated(int colour, std::size_t count) {
  return std::vector<int>(count, colour);
}

int Count(const Events& events, DeviceEvent::Kind kind) {
  int count = 0;
  for (const auto& event : events) count += event.What == kind ? 1 : 0;
  return count;
}

// ---- names -------------------------------------------------------------------------------

TEST(CapitaliseName, RaisesTheFirstLetterAndLowersTheOthers) {
  // Only the first byte can be raised: a later word stays small, and a leading space uses up the
  // raise, so " ANNA" becomes " anna".
  const struct {
    const char* Typed;
    const char* Stored;
  } cases[] = {
      {"jOHN", "John"},
      {"mary ann", "Mary ann"},
      {"o'NEIL", "O'neil"},
      {"2ND FLEET", "2nd fleet"},
      {"aNNA mARIA", "Anna maria"},
      {"", ""},
      {" ", " "},
      {" ANNA", " anna"},
      {"z", "Z"},
      {"Q", "Q"},
      {"@AZ[", "@az["},            // the bytes either side of the capitals stay
      {"`az{", "`az{"},            // and so do those either side of the small letters
      {"\x82\x90X", "\x82\x90x"},  // bytes above 127 are not letters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    EXPECT_EQ(CapitaliseName(c.Typed), c.Stored);
  }
  const std::string longest(255, 'K');
  EXPECT_EQ(CapitaliseName(longest), "K" + std::string(254, 'k'));
}

// ---- the new campaign --------------------------------------------------------------------

TEST(StartNewCampaign, AsksTheNamesShowsTheCodeAndFitsOutTheShip) {
  TestGame game;
  auto& s = game.State();
  s.Score = 50;  // whatever the state held, a new campaign starts from nothing
  s.Experience = 80;
  s.Level = 3;
  s.QuitRequested = true;
  s.PlayerDestroyed = true;
  // Five code draws, each added to '!' (33): 0 gives '!', 92 gives '}', 40 gives 'I', 12 gives
  // '-', 14 gives '/'. Then 12 makes the weapon 3 + 12 = 15, and 0 leaves the shields at 36.
  for (const int draw : {0, 92, 40, 12, 14, 12, 0})
    game.Random.Add(static_cast<std::uint16_t>(draw));
  game.Keys("jOHN\r2ND FLEET\rk");
  StartNewCampaign(game.Game);

  EXPECT_EQ(game.Random.Asked(), (std::vector<std::uint16_t>{93, 93, 93, 93, 93, 13, 15}));
  EXPECT_EQ(Rows(game.View(), 0, 4),
            (std::vector<std::string>{
                "What is your first name? jOHN",
                "What is the name of your ship?[No {The} in front of the name] 2ND FLEET",
                "Your verification code is !}I-/  Press any key to continue...", ""}));
  for (int row = 0; row < 3; ++row) {
    // The length takes in the echoed answer, so what the player types must have the colour of the
    // question.
    const auto length = RowTrimmed(game.View(), row).size();
    EXPECT_EQ(RowColours(game.View(), row, 0, static_cast<int>(length)), Repeated(9, length));
  }
  EXPECT_EQ(game.View().CursorRow(), 3);
  // The state holds the capitalised names, while the screen above keeps them as they were typed.
  EXPECT_EQ(s.FirstName, "John");
  EXPECT_EQ(s.ShipName, "2nd fleet");
  EXPECT_EQ(s.Code, "!}I-/");
  EXPECT_EQ(s.LastKey, 'k');
  EXPECT_EQ(s.Torpedoes, 5);
  EXPECT_EQ(s.WeaponLevel, 15);
  EXPECT_EQ(s.MaxShields, 36);
  EXPECT_EQ(s.Shields, 36);
  EXPECT_EQ(s.Score, 0);
  EXPECT_EQ(s.Experience, 0);
  EXPECT_EQ(s.Level, 0);
  EXPECT_FALSE(s.QuitRequested);
  EXPECT_FALSE(s.PlayerDestroyed);
}

TEST(StartNewCampaign, StartsTheShipWithinItsRanges) {
  // Lowest, highest and middle draws: the weapon is 3 plus a draw below 13, so 3 to 15, and the
  // shields are 36 plus a draw below 15, so 36 to 50.
  const struct {
    std::uint16_t WeaponDraw, ShieldDraw;
    std::int16_t Weapon, Shields;
  } cases[] = {{0, 0, 3, 36}, {12, 14, 15, 50}, {6, 7, 9, 43}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Weapon);
    TestGame game;
    for (int i = 0; i < 5; ++i) game.Random.Add(0);
    game.Random.Add(c.WeaponDraw);
    game.Random.Add(c.ShieldDraw);
    game.Keys("A\rB\r ");
    StartNewCampaign(game.Game);
    EXPECT_EQ(game.State().Code, "!!!!!");
    EXPECT_EQ(game.State().WeaponLevel, c.Weapon);
    EXPECT_EQ(game.State().MaxShields, c.Shields);
    EXPECT_EQ(game.State().Shields, c.Shields);
  }
}

// Records how many keys had been read at each draw.
class WatchedRandom final : public RandomSource {
 public:
  // Keeps a reference, so the device must outlive this object; the test declares the device first.
  explicit WatchedRandom(const TestDevice& device) : device_(device) {}
  void Seed(std::uint64_t) override {}
  // Zero is within range for any limit above 0, so the limit can be ignored.
  std::uint16_t Below(std::uint16_t) override {
    KeysReadAtDraw.push_back(device_.KeysRead());
    return 0;
  }
  std::vector<std::size_t> KeysReadAtDraw;

 private:
  const TestDevice& device_;
};

TEST(StartNewCampaign, DrawsOnlyAfterBothNamesAreTyped) {
  TestDevice device;
  Console io(device);
  WatchedRandom random(device);
  MemoryFileStore files;
  Game game(io, random, files);
  device.AddKeys("Al\rMu\rk");
  StartNewCampaign(game);
  // Six keys make the two names; the pause key comes after the code is shown.
  EXPECT_EQ(random.KeysReadAtDraw, (std::vector<std::size_t>{6, 6, 6, 6, 6, 7, 7}));
}

TEST(StartNewCampaign, GivesTheSameCodeAndShipForTheSameSeedWhateverTheNames) {
  GameState first;
  GameState second;
  for (auto* state : {&first, &second}) {
    TestDevice device;
    Console io(device);
    FixedSeedRandom random(20240601);
    MemoryFileStore files;
    Game game(io, random, files);
    SeedRandomFromClock(random);
    device.AddKeys(state == &first ? "Anna\rNova\rk" : "a much longer name\rx\r\r");
    StartNewCampaign(game);
    *state = game.State;
  }
  EXPECT_EQ(first.Code, second.Code);
  EXPECT_EQ(first.WeaponLevel, second.WeaponLevel);
  EXPECT_EQ(first.MaxShields, second.MaxShields);
  ASSERT_EQ(first.Code.size(), 5U);
  for (const char c : first.Code) {
    EXPECT_GE(c, '!');
    EXPECT_LE(c, '}');
  }
}

TEST(GenerateCode, AppendsFiveCharactersFromTheWholeRange) {
  TestGame game;
  // Both ends of the range with their neighbours, and the middle: 33 + 46 = 79 is 'O', and 33 + 92
  // = 125 is '}', the last character a code can hold.
  for (const int draw : {0, 1, 46, 91, 92}) game.Random.Add(static_cast<std::uint16_t>(draw));
  GenerateCode(game.Game);
  EXPECT_EQ(game.State().Code, "!\"O|}");
  EXPECT_EQ(game.Random.Asked(), std::vector<std::uint16_t>(5, 93));
}

// ---- typing out --------------------------------------------------------------------------

TEST(TypeOut, ClicksTheSpeakerForEveryCharacter) {
  TestGame game;
  game.Console.SetTextColour(Colour::Red);
  TypeOut(game.Game, "Hi!");
  using K = DeviceEvent::Kind;
  // Each entry is kind, value and start time. A character takes 30 ms of tone and 30 ms of
  // silence, so the next one starts 60 ms later and three end at 180 ms.
  const Events expected = {
      {K::ToneOn, 300, 0},   {K::Delay, 30, 0},   {K::ToneOff, 0, 30},  {K::Delay, 30, 30},
      {K::ToneOn, 300, 60},  {K::Delay, 30, 60},  {K::ToneOff, 0, 90},  {K::Delay, 30, 90},
      {K::ToneOn, 300, 120}, {K::Delay, 30, 120}, {K::ToneOff, 0, 150}, {K::Delay, 30, 150},
  };
  EXPECT_EQ(game.Device.Events(), expected);
  EXPECT_EQ(game.Device.NowMs(), 180);
  EXPECT_EQ(RowTrimmed(game.View(), 0), "Hi!");
  EXPECT_EQ(RowColours(game.View(), 0, 0, 3), Repeated(4, 3));
  EXPECT_EQ(game.View().CursorRow(), 0);  // no line end
  EXPECT_EQ(game.View().CursorColumn(), 3);
  EXPECT_EQ(game.View().Colour(), 4);

  // An empty text adds no event, so the count stays at twelve.
  TypeOut(game.Game, "");
  EXPECT_EQ(game.Device.Events().size(), expected.size());
}

// ---- the briefing ------------------------------------------------------------------------

// The briefing's screen for a first name, a ship and a code, one row a line, as the end-to-end
// plain text test reads it.
std::vector<std::string> BriefingRows(const std::string& firstName, const std::string& shipName,
                                      const std::string& code) {
  // The text is looked up beside this source file, so the source folder must be present when the
  // tests run.
  std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "briefing.txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(file, line);) {
    for (const auto& [mark, text] :
         {std::pair<std::string, const std::string&>{"{FIRST}", firstName},
          {"{SHIP}", shipName},
          {"{CODE}", code}}) {
      // The search resumes after the inserted text. Otherwise a name containing its own mark would
      // be replaced again without end.
      for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at)) {
        line.replace(at, mark.size(), text);
        at += text.size();
      }
    }
    rows.push_back(line);
  }
  return rows;
}

void PrepareBriefing(TestGame& game, const std::string& firstName, const std::string& shipName,
                     const std::string& code) {
  game.State().FirstName = firstName;
  game.State().ShipName = shipName;
  game.State().Code = code;
  game.Console.SetTextColour(Colour::LightBlue);  // as the new campaign's questions left it
}

TEST(PlayBriefing, TellsTheBackgroundWithBothNames) {
  for (const auto& [firstName, shipName] :
       {std::pair<std::string, std::string>{"Anna", "Nova"}, {"", ""}}) {
    SCOPED_TRACE(firstName);
    TestGame game;
    PrepareBriefing(game, firstName, shipName, "abcde");
    // No keys are scripted, so reading the code throws once the background is on the screen.
    EXPECT_THROW(PlayBriefing(game.Game), KeysExhausted);  // waits for the code
    std::vector<std::string> expected = BriefingRows(firstName, shipName, "");
    expected.resize(10);  // up to the code, not yet typed
    EXPECT_EQ(Rows(game.View(), 0, 10), expected);
    // Row 3 is left out because it changes colour midway; it is checked in three pieces below.
    for (const int row : {0, 1, 2, 4, 5, 6, 8}) {
      const auto length = RowTrimmed(game.View(), row).size();
      EXPECT_EQ(RowColours(game.View(), row, 0, static_cast<int>(length)), Repeated(14, length))
          << row;
    }
    EXPECT_EQ(RowColours(game.View(), 3, 0, 19), Repeated(14, 19));
    EXPECT_EQ(RowColours(game.View(), 3, 19, 9), Repeated(4, 9));  // " POWERFUL"
    EXPECT_EQ(RowColours(game.View(), 3, 28, 45), Repeated(14, 45));
    EXPECT_TRUE(game.Device.Events().empty());  // written at once
  }
}

TEST(PlayBriefing, TypesOutTheSecretOrdersForTheRightCode) {
  TestGame game;
  PrepareBriefing(game, "Anna", "Nova", "x!Q9}");
  // The code with its Enter, then one key for the pause at the end of the orders.
  game.Keys("x!Q9}\rz");
  PlayBriefing(game.Game);  // returns: the campaign begins

  const Screen& view = game.View();
  EXPECT_EQ(game.State().TypedCode, "x!Q9}");
  EXPECT_EQ(game.State().LastKey, 'z');
  const std::vector<std::string> briefing = BriefingRows("Anna", "Nova", "x!Q9}");
  // Rows 9 to 23 must match the file from its tenth line to its end, so the file needs exactly 24
  // lines.
  EXPECT_EQ(Rows(view, 9, 15), std::vector<std::string>(briefing.begin() + 9, briefing.end()));
  EXPECT_EQ(view.CursorRow(), 23);
  EXPECT_EQ(view.CursorColumn(), 46);  // no line end after the last words

  EXPECT_EQ(RowColours(view, 10, 0, 24), Repeated(14, 24));  // the spaces before the colour change
  EXPECT_EQ(RowColours(view, 10, 24, 16), Repeated(7, 16));
  EXPECT_EQ(RowColours(view, 10, 40, 11), Repeated(4, 11));
  for (int row = 12; row <= 21; ++row) {
    const auto length = RowTrimmed(view, row).size();
    EXPECT_EQ(RowColours(view, row, 0, static_cast<int>(length)), Repeated(7, length)) << row;
  }
  EXPECT_EQ(RowColours(view, 23, 0, 34), Repeated(7, 34));
  EXPECT_EQ(RowColours(view, 23, 34, 12), Repeated(2, 12));

  // Every typed character: a 30 ms tone and 30 ms of silence; two half-second pauses.
  const Events& events = game.Device.Events();
  // The heading's two colours, the greeting (5 spaces, the 4 letters of "Anna", 58 more), the
  // body, its last words and the closing words: 707 in all. The 24 spaces that indent the heading
  // are not typed out and do not count.
  const int typed = 16 + 11 + (5 + 4 + 58) + 576 + 25 + 12;
  EXPECT_EQ(Count(events, DeviceEvent::Kind::ToneOn), typed);
  EXPECT_EQ(Count(events, DeviceEvent::Kind::ToneOff), typed);
  EXPECT_EQ(game.Device.NowMs(), 60LL * typed + 1000);  // 43.42 seconds
  std::vector<long long> pauses;
  for (const auto& event : events) {
    if (event.What == DeviceEvent::Kind::ToneOn) {
      EXPECT_EQ(event.Value, 300);
    } else if (event.What == DeviceEvent::Kind::Delay && event.Value != 30) {
      EXPECT_EQ(event.Value, 500);
      // The time is when the pause starts. The first comes after 27 characters, at 1620 ms; the
      // second after 695, at 41700 ms plus the 500 ms of the first.
      pauses.push_back(event.AtMs);
    }
  }
  // After "This mission is TOP SECRET!" and after "unit our scientists made."
  EXPECT_EQ(pauses, (std::vector<long long>{60LL * 27, 60LL * (typed - 12) + 500}));
}

TEST(PlayBriefing, TypesNothingForAnEmptyFirstNameButItsSpaces) {
  TestGame game;
  PrepareBriefing(game, "", "", "abcde");
  game.Keys("abcde\r ");
  PlayBriefing(game.Game);
  EXPECT_EQ(RowTrimmed(game.View(), 12),
            "      your mission is very important and is a vital part of the");
  // Four fewer than the 707 for "Anna"; the five spaces before the name and the one after it still
  // click.
  EXPECT_EQ(Count(game.Device.Events(), DeviceEvent::Kind::ToneOn), 703);
}

TEST(PlayBriefing, CutsTheGreetingToTheLongestText) {
  TestGame game;
  PrepareBriefing(game, std::string(255, 'n'), "S", "abcde");
  game.Keys("abcde\r ");
  PlayBriefing(game.Game);
  // Uncut, the greeting would be 5 + 255 + 58 = 318 characters. It replaces the 63 of an empty
  // name with 255, the text limit, for 895 in all.
  EXPECT_EQ(Count(game.Device.Events(), DeviceEvent::Kind::ToneOn), 703 - 63 + 255);
}

TEST(PlayBriefing, AbortsTheMissionForAWrongCode) {
  // The match is exact: other case, a space before, after or inside, a missing or an extra
  // character, and an empty answer all fail.
  const char* wrongCodes[] = {"X!Q9}", "x!q9}", " x!Q9}", "x!Q9} ", "", "x!Q9", "x!Q9}}", "x!Q 9}"};
  for (const char* typed : wrongCodes) {
    SCOPED_TRACE(typed);
    TestGame game;
    PrepareBriefing(game, "Anna", "Nova", "x!Q9}");
    game.Keys(std::string(typed) + "\r");
    EXPECT_THROW(PlayBriefing(game.Game), KeysExhausted);  // the epilogue's pause
    const Screen& view = game.View();
    EXPECT_EQ(game.State().TypedCode, typed);
    std::string echoed = typed;
    // RowTrimmed drops trailing spaces, so the expected echo must lose them too, while TypedCode
    // keeps them. For an empty answer npos + 1 wraps to 0 and the erase leaves it empty.
    echoed.erase(echoed.find_last_not_of(' ') + 1);
    EXPECT_EQ(Rows(view, 9, 8),
              (std::vector<std::string>{
                  echoed, "Your verification code is wrong. Mission aborted.", "", "",
                  "After 10 years the Borgons came to Earth and assimulated all humans, atleast",
                  "now you don't have independent thought you won't need to worry about",
                  "forgetting.", ""}));
    for (const int row : {10, 13, 14, 15}) {
      const auto length = RowTrimmed(view, row).size();
      EXPECT_EQ(RowColours(view, row, 0, static_cast<int>(length)), Repeated(14, length)) << row;
    }
    EXPECT_EQ(view.CursorRow(), 16);
    // Only the first line is typed out; the epilogue is written at once.
    EXPECT_EQ(Count(game.Device.Events(), DeviceEvent::Kind::ToneOn), 49);
    // 49 characters at 60 ms make 2940 ms, so the abort has no half-second pause.
    EXPECT_EQ(game.Device.NowMs(), 49 * 60);
  }
}

TEST(PlayBriefing, EndsTheProgramAfterTheEpilogue) {
  TestGame game;
  PrepareBriefing(game, "Anna", "Nova", "x!Q9}");
  game.Keys("nope\rk");
  // With a key for the epilogue's pause the program ends with status 0, the screen cleared and the
  // colour back at 15.
  EXPECT_EQ(RunToEnd([&] { PlayBriefing(game.Game); }), 0);
  EXPECT_EQ(game.State().LastKey, 'k');
  EXPECT_EQ(game.Device.KeysLeft(), 0U);
  for (int row = 0; row < Screen::Rows; ++row) EXPECT_EQ(RowTrimmed(game.View(), row), "") << row;
  EXPECT_EQ(game.View().Colour(), 15);
}

// ---- from the title to the first turn -----------------------------------------------------

TEST(NewCampaign, RunsFromTheTitleToTheFirstStatusReport) {
  constexpr std::uint64_t kSeed = 77;
  // The same seed makes the same code whatever is typed, so a first run finds it.
  std::string code;
  {
    TestDevice device;
    Console io(device);
    FixedSeedRandom random(kSeed);
    MemoryFileStore files;
    Game game(io, random, files);
    device.AddKeys(" n\r\r ");
    SeedRandomFromClock(random);
    StartNewCampaign(game);
    code = game.State.Code;
  }
  TestDevice device;
  Console io(device);
  FixedSeedRandom random(kSeed);
  MemoryFileStore files;
  Game game(io, random, files);
  device.AddKeys(
      " n"
      "jOHN\r"
      "nova\r"
      "k" +
      code +
      "\r"
      "k");
  EXPECT_THROW(RunGame(game, kSeed), KeysExhausted);  // at the first hail
  const auto& s = game.State;
  EXPECT_EQ(Rows(io.View(), 0, 9),
            (std::vector<std::string>{
                "Nova's Stats...    Level 0",
                "Shields " + std::to_string(s.MaxShields) + "/" + std::to_string(s.MaxShields),
                "Weapon Level " + std::to_string(s.WeaponLevel), "5 torpedos",
                "Your shields are up.", "Your weapon system is available.", "Your score is 0.",
                "Your verification code is " + code, ""}));
  EXPECT_EQ(s.FirstName, "John");
  EXPECT_EQ(s.TypedCode, code);
}

}  // namespace
