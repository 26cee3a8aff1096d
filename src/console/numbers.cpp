/*
 * Formats integers as decimal text through a fixed local buffer.
 */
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
