#include "program/kept_games.hpp"

#include <algorithm>

namespace {

constexpr std::string_view kExtension = ".crec";

void AppendTwoDigits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string KeptGameName(const UtcTime& begun, std::uint64_t seed, int attempt) {
  std::string name = DateText(begun.Date) + "T";
  AppendTwoDigits(name, begun.Hour);
  name += '-';
  AppendTwoDigits(name, begun.Minute);
  name += '-';
  AppendTwoDigits(name, begun.Second);
  // Appended piece by piece: g++ 12 warns of an overlap that cannot be (-Wrestrict) in
  // "Z-" + std::to_string(seed).
  name += "Z-";
  name += std::to_string(seed);
  if (attempt > 1) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += kExtension;
  return name;
}

// "YYYY-MM-DDTHH-MM-SSZ-SEED.crec" or "...-SEED-N.crec".
bool IsKeptGameName(std::string_view name) {
  constexpr std::string_view kTimeShape = "0000-00-00T00-00-00Z-";
  if (name.size() <= kTimeShape.size() + kExtension.size() ||
      name.substr(name.size() - kExtension.size()) != kExtension) {
    return false;
  }
  for (std::size_t i = 0; i < kTimeShape.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kTimeShape[i] == '0' ? !digit : name[i] != kTimeShape[i]) return false;
  }
  std::string_view rest = name.substr(kTimeShape.size());
  rest.remove_suffix(kExtension.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return IsDigits(rest);
  return IsDigits(rest.substr(0, dash)) && IsDigits(rest.substr(dash + 1));
}

std::vector<std::string> KeptGamesBeyond(std::vector<std::string> names, std::string_view kept,
                                         std::size_t limit) {
  std::erase_if(names,
                [kept](const std::string& name) { return name == kept || !IsKeptGameName(name); });
  std::sort(names.begin(), names.end());
  // The game just begun counts among the limit's newest.
  const std::size_t others = limit > 0 ? limit - 1 : 0;
  if (names.size() <= others) return {};
  names.resize(names.size() - others);
  return names;
}
