#pragma once
// Game quantities are signed 16-bit numbers that wrap in two's complement.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Cuts a value computed in a wider type to 16 bits; every wrap in the game goes through here.
constexpr std::int16_t Wrap16(long long value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
static_assert(Wrap16(32768) == -32768);
static_assert(Wrap16(65535) == -1);
static_assert(Wrap16(65536) == 0);
static_assert(Wrap16(-32769) == 32767);

// Plain decimal: "-" first when negative, no leading spaces or zeros.
std::string DecimalText(long long value);

// Decimal digits and nothing else (no sign, no blank), whose value is at most `largest`: that
// value, or nothing. Every reader of decimal numbers (the command line, saved games,
// recordings) goes through here.
std::optional<std::uint64_t> DecimalNumber(std::string_view digits, std::uint64_t largest);
