/*
 * Plays the game by itself through the console interface: the game draws through Show, then calls
 * WaitForKey, which checks the fight outcome and hands back the next key of a queue. Only when
 * that queue is empty is the cursor's row, or the row above it, read to tell which question is on
 * screen, and the policy then queues one key or a whole line in reply. Watch must have supplied
 * the game state before the first key is asked for. Broken rules are collected as text while play
 * goes on; a spent budget, a met hail limit and the end of the game leave by exception.
 */
#include "support/monkey.hpp"

#include "support/test_console.hpp"

namespace {

bool StartsWith(const std::string& text, std::string_view start) {
  return text.compare(0, start.size(), start) == 0;
}

// A name the file system takes as a plain file in the current folder.
std::string SafeFileName(std::mt19937_64& random) {
  // Letters and digits only, so no separator, dot or space can lead out of the folder; the length
  // is 1 to 8, never empty.
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij0123456789";
  std::string name;
  const auto length = 1 + random() % 8;
  for (std::size_t i = 0; i < length; ++i) name.push_back(kLetters[random() % kLetters.size()]);
  return name;
}

}  // namespace

MonkeyDevice::MonkeyDevice(MonkeyPolicy policy, std::uint64_t seed, long long keyBudget)
    : policy_(policy), random_(seed), keysLeft_(keyBudget) {}

void MonkeyDevice::Show(const Screen& screen) {
  // Only the pointer is kept, and later keys read the rows through it, so the screen must outlive
  // its use here.
  screen_ = &screen;
  const bool onScreen = screen.CursorRow() >= 0 && screen.CursorRow() < Screen::Rows &&
                        screen.CursorColumn() >= 0 && screen.CursorColumn() < Screen::Columns;
  if (!onScreen) Fail("the cursor left the screen");
}

void MonkeyDevice::EndRun(int status) {
  if (status != 0) Fail("the run ended with status " + std::to_string(status));
  // The function may not return to the game, so the exception unwinds out of it; a nonzero status
  // has been recorded by then.
  throw RunEnded{status};
}

void MonkeyDevice::Fail(const std::string& what) {
  failures_.push_back(what + (screen_ != nullptr ? "; the screen:\n" + ScreenDump(*screen_) : ""));
}

KeyEvent MonkeyDevice::WaitForKey() {
  // Tested before it is lowered: a budget of 3 gives three keys and the fourth call throws, before
  // the tally counts it.
  if (keysLeft_-- <= 0) throw KeysExhausted("the soak run's keys are spent");
  ++tally_.Keys;
  CheckFightOutcome();
  tally_.HighestLevel = std::max<int>(tally_.HighestLevel, state_->Level);
  if (planned_.empty()) {
    const Ask ask = WhatIsAsked();
    // A hail counts only on arrival. Asks of Hail, Hail, Fight, Hail make two hails, since a key
    // that leaves the same prompt up does not count again.
    if (ask == Ask::Hail && lastAsk_ != Ask::Hail) {
      ++tally_.Hails;
      if (hailObserver_ != nullptr) hailObserver_(tally_.Hails);
      if (hailLimit_ >= 0 && tally_.Hails > hailLimit_)
        throw KeysExhausted("the hail limit is met");
    }
    if (ask == Ask::Shop && state_->Level >= 10) tally_.WideShopSeen = true;
    lastAsk_ = ask;
    Plan(ask);
  }
  const KeyEvent key = planned_.front();
  planned_.pop_front();
  return key;
}

// After every fight exactly one side is destroyed, and a victory never leaves the shields
// above their capacity.
void MonkeyDevice::CheckFightOutcome() {
  // Both flags down means a fight is open, which rearms the check; otherwise a flag that stays up
  // over many keys would be tallied at each one.
  if (!state_->EnemyDestroyed && !state_->PlayerDestroyed) {
    outcomeChecked_ = false;
    return;
  }
  if (outcomeChecked_) return;
  outcomeChecked_ = true;
  if (state_->EnemyDestroyed && state_->PlayerDestroyed) Fail("both sides destroyed");
  if (state_->EnemyDestroyed) {
    ++tally_.Victories;
    if (state_->Shields > state_->MaxShields) Fail("shields above their capacity after a victory");
  } else {
    ++tally_.Defeats;
  }
}

MonkeyDevice::Ask MonkeyDevice::WhatIsAsked() const {
  if (screen_ == nullptr) return Ask::Pause;
  const std::string current = RowTrimmed(*screen_, screen_->CursorRow());
  const std::string above =
      screen_->CursorRow() > 0 ? RowTrimmed(*screen_, screen_->CursorRow() - 1) : "";
  if (StartsWith(current, "What is your first name?")) return Ask::FirstName;
  if (StartsWith(current, "What is the name of your ship?")) return Ask::ShipName;
  if (StartsWith(current, "Do you wish to load a saved game?")) return Ask::LoadQuestion;
  // Text on the cursor's row that is none of the questions above is a pause. The prompts below
  // leave the cursor on an empty row, so the row above identifies them.
  if (!current.empty()) return Ask::Pause;
  if (StartsWith(above, "Enter your verification code")) return Ask::Code;
  if (StartsWith(above, "What file do you want") || StartsWith(above, "What is the file name")) {
    return Ask::FileName;
  }
  if (above == "[Q]uit game") return Ask::Hail;
  if (above == "[R]etreat!") return Ask::Fight;
  if (above.find("Q to QUIT") != std::string::npos) return Ask::Shop;
  return Ask::Pause;
}

void MonkeyDevice::Plan(Ask ask) {
  if (policy_ == MonkeyPolicy::Steady) {
    PlanSteady(ask);
  } else {
    PlanRandom(ask);
  }
  // WaitForKey takes the front of the queue right after planning, which is undefined on an empty
  // deque.
  if (planned_.empty()) planned_.push_back({false, ' '});
}

void MonkeyDevice::TypeLine(const std::string& line) {
  for (const char c : line) planned_.push_back({false, static_cast<std::uint8_t>(c)});
  planned_.push_back({false, 13});
}

std::string MonkeyDevice::RandomLine(std::size_t longest) {
  std::string line;
  const auto length = static_cast<std::size_t>(Below(static_cast<int>(longest) + 1));
  for (std::size_t i = 0; i < length; ++i) {
    // One character in ten is a backspace; the others range over bytes 32 to 255.
    line.push_back(Below(10) == 0 ? '\b' : static_cast<char>(32 + Below(224)));
  }
  return line;
}

std::uint8_t MonkeyDevice::RandomKey() {
  static constexpr std::string_view kChoices = "aAoOsSqQlLfFrR123yYnN \r";
  if (Below(3) == 0) return static_cast<std::uint8_t>(1 + Below(255));
  return static_cast<std::uint8_t>(
      kChoices[static_cast<std::size_t>(Below(static_cast<int>(kChoices.size())))]);
}

void MonkeyDevice::PlanRandom(Ask ask) {
  switch (ask) {
    case Ask::FirstName:
    case Ask::ShipName:
      TypeLine(RandomLine(140));
      break;
    case Ask::Code:
      TypeLine(Below(8) == 0 ? RandomLine(6) : state_->Code);
      break;
    case Ask::FileName:
      TypeLine(Below(4) == 0 ? std::string() : SafeFileName(random_));
      break;
    case Ask::Hail:
      // Quitting ends the campaign; it stays rare, so campaigns run long.
      if (Below(40) == 0) {
        planned_.push_back({false, 'q'});
      } else {
        // The index runs from 0 to 6, so byte 1 can be picked but the literal's closing zero
        // cannot.
        planned_.push_back({false, static_cast<std::uint8_t>("aAoOsS\x01"[Below(7)])});
      }
      break;
    default:
      if (Below(12) == 0) {
        planned_.push_back({true, static_cast<std::uint8_t>(Below(256))});  // an extended key
      } else {
        planned_.push_back({false, RandomKey()});
      }
      break;
  }
}

void MonkeyDevice::PlanSteady(Ask ask) {
  const auto& s = *state_;
  switch (ask) {
    case Ask::LoadQuestion:
      planned_.push_back({false, 'n'});
      break;
    case Ask::FirstName:
      TypeLine("steady");
      break;
    case Ask::ShipName:
      TypeLine("RELIANT");
      break;
    case Ask::Code:
      TypeLine(s.Code);
      break;
    case Ask::FileName:
      TypeLine("SOAK");
      break;
    case Ask::Hail:
      if (Below(20) == 0) {
        ++tally_.Saves;
        planned_.push_back({false, 's'});
      } else {
        planned_.push_back({false, Below(2) == 0 ? std::uint8_t{'a'} : std::uint8_t{'O'}});
      }
      break;
    case Ask::Fight:
      if (s.Torpedoes > 0 && s.EnemyShields > 200) {
        planned_.push_back({false, 'l'});
      } else if (s.Shields < s.MaxShields / 4 && Below(3) == 0) {
        // Integer division: with a capacity of 40 this starts below 10 shields, and then on one
        // draw in three.
        planned_.push_back({false, 'r'});
      } else {
        planned_.push_back({false, 'F'});
      }
      break;
    case Ask::Shop: {
      // A purchase costs experience as well as score, so the steady player buys only from
      // what lies above the next level's threshold, and keeps a reserve for retreats.
      const long long level = s.Level;
      const long long reserve = 50 * (level + 1) + 1;
      const long long spare = s.Experience - (level + 1) * 150;
      // At level 4 the reserve is 251 and the experience threshold 750, so a price of 40 needs a
      // score above 291 and experience above 790.
      const auto affords = [&](long long price) {
        return s.Score > reserve + price && spare > price;
      };
      if (affords(10 * level) && Below(2) == 0) {
        planned_.push_back({false, '1'});
      } else if (affords(level) && Below(2) == 0) {
        planned_.push_back({false, '2'});
      } else if (affords(100 * level) && Below(3) == 0) {
        planned_.push_back({false, '3'});
      } else {
        planned_.push_back({false, Below(2) == 0 ? std::uint8_t{'q'} : std::uint8_t{'Q'}});
      }
      break;
    }
    case Ask::Pause:
      planned_.push_back({false, static_cast<std::uint8_t>('a' + Below(26))});
      break;
  }
}
