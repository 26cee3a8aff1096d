#pragma once

#include <cstdint>

// "a" to "z" become "A" to "Z"; every other byte is returned unchanged.
constexpr std::uint8_t UpperCaseLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}
static_assert(UpperCaseLetter('q') == 'Q' && UpperCaseLetter('Q') == 'Q' &&
              UpperCaseLetter(0xE1) == 0xE1);
