#include "upkeep/shop.hpp"

#include <cstdint>
#include <string>

namespace {

// The frame's line-drawing characters, as code page 437 bytes.
constexpr char kTopLeft = '\xDA';
constexpr char kHorizontal = '\xC4';
constexpr char kTopJunction = '\xC2';
constexpr char kTopRight = '\xBF';
constexpr char kVertical = '\xB3';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomJunction = '\xC1';
constexpr char kBottomRight = '\xD9';

// The three columns hold 14, 15 and 14 fill characters between their bars.
std::string FrameRule(char left, char fill, char junction, char right) {
  return left + std::string(14, fill) + junction + std::string(15, fill) + junction +
         std::string(14, fill) + right;
}

struct PriceLayout {
  const char* Opening;      // before the phaser price
  const char* AfterPhaser;  // between the phaser and the shield price
  const char* AfterShield;  // between the shield and the torpedo price
  const char* KeyLine;
};

// Prices gain a digit at level 10, so the spaces around them shrink to keep the bars in place.
constexpr PriceLayout kNarrowLayout = {
    .Opening = "\xB3  ",
    .AfterPhaser = " per unit \xB3   ",
    .AfterShield = " per unit  \xB3 ",
    .KeyLine = "       1               2               3            Q to QUIT ",
};
constexpr PriceLayout kWideLayout = {
    .Opening = "\xB3 ",
    .AfterPhaser = " per unit \xB3  ",
    .AfterShield = " per unit  \xB3",
    .KeyLine = "       1               2               3            Q to QUIT  ",
};

std::int16_t PhaserPrice(const GameState& s) {
  return Wrap16(10LL * s.Level);
}
std::int16_t ShieldPrice(const GameState& s) {
  return s.Level;
}
std::int16_t TorpedoPrice(const GameState& s) {
  return Wrap16(100LL * s.Level);
}

void DrawFrame(Game& game) {
  auto& io = game.Console;
  const auto& s = game.State;
  const PriceLayout& layout = s.Level < 10 ? kNarrowLayout : kWideLayout;
  io.SetTextColour(Colour::Yellow);
  io.WriteLine(FrameRule(kTopLeft, kHorizontal, kTopJunction, kTopRight));
  io.WriteText("\xB3 Phaser ");
  io.SetTextColour(Colour::Red);
  io.WriteText("POWER");
  io.SetTextColour(Colour::Yellow);
  io.WriteText(" \xB3 Shield ");
  io.SetTextColour(Colour::Red);
  io.WriteText("POWER");
  io.SetTextColour(Colour::Yellow);
  io.WriteLine("  \xB3 Photon Torp. \xB3");
  io.WriteLine(FrameRule(kVertical, ' ', kVertical, kVertical));
  io.WriteText(layout.Opening);
  io.WriteText(PhaserPrice(s));
  io.WriteText(layout.AfterPhaser);
  io.WriteText(ShieldPrice(s));
  io.WriteText(layout.AfterShield);
  io.WriteText(TorpedoPrice(s));
  io.WriteLine(" PER UNIT \xB3");
  io.WriteLine(FrameRule(kBottomLeft, kHorizontal, kBottomJunction, kBottomRight));
  io.WriteLine(layout.KeyLine);
}

void IncreaseShieldPower(GameState& s) {
  // Shields below capacity are recharged first; full shields (or more) grow the capacity.
  if (s.Shields < s.MaxShields) {
    s.Shields = Wrap16(s.Shields + 1);
  } else {
    s.MaxShields = Wrap16(s.MaxShields + 1);
  }
}

void Buy(Game& game, std::uint8_t item) {
  auto& s = game.State;
  const std::int16_t price = item == '1'   ? PhaserPrice(s)
                             : item == '2' ? ShieldPrice(s)
                                           : TorpedoPrice(s);
  // The score must stay above the price: paying it all is not allowed.
  if (!(price < s.Score)) {
    game.Console.WriteLine("You do not have enough score points.");
    return;
  }
  s.Experience = Wrap16(s.Experience - price);
  s.Score = Wrap16(s.Score - price);
  if (item == '1') s.WeaponLevel = Wrap16(s.WeaponLevel + 1);
  if (item == '2') IncreaseShieldPower(s);
  if (item == '3') s.Torpedoes = Wrap16(s.Torpedoes + 1);
}

}  // namespace

void RunShop(Game& game) {
  for (;;) {
    DrawFrame(game);
    const std::uint8_t key = game.Console.GetKey();
    if (key == 'Q' || key == 'q') return;
    if (key == '1' || key == '2' || key == '3') Buy(game, key);
  }
}
