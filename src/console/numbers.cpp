#include "console/numbers.hpp"

#include <array>
#include <charconv>

std::string DecimalText(long long value) {
  std::array<char, 24> digits{};
  auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)error;  // 24 places hold every long long
  // to_chars writes no terminator, so the end pointer sets the length.
  return {digits.data(), end};
}

std::optional<std::uint64_t> DecimalNumber(std::string_view digits, std::uint64_t largest) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (largest - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}
