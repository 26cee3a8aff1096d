#include "recording/daily_game.hpp"

#include <chrono>

namespace {

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// `count` decimal digits of `value`, with leading zeros.
void AppendDigits(std::string& text, int value, int count) {
  std::string digits(static_cast<std::size_t>(count), '0');
  for (std::size_t i = digits.size(); i-- > 0; value /= 10) {
    digits[i] = static_cast<char>('0' + value % 10);
  }
  text += digits;
}

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::uint64_t DailySeed(const CalendarDate& date) {
  return static_cast<std::uint64_t>(date.Year) * 10000 +
         static_cast<std::uint64_t>(date.Month) * 100 + static_cast<std::uint64_t>(date.Day);
}

bool IsCalendarDate(const CalendarDate& date) {
  return date.Year >= 1 && date.Year <= 9999 && date.Month >= 1 && date.Month <= 12 &&
         date.Day >= 1 && date.Day <= DaysInMonth(date.Year, date.Month);
}

// The civil calendar from a count of days, as Howard Hinnant's days_from_civil inverts it: the
// year taken to begin on March 1, so that the leap day ends it.
UtcTime UtcTimeOf(std::int64_t seconds) {
  constexpr std::int64_t kDay = 86400;
  std::int64_t days = seconds / kDay;
  std::int64_t inDay = seconds % kDay;
  if (inDay < 0) {
    inDay += kDay;
    --days;
  }
  days += 719468;  // from 1970-01-01 to 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  UtcTime time;
  time.Date.Year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  time.Date.Month = static_cast<int>(month);
  time.Date.Day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  time.Hour = static_cast<int>(inDay / 3600);
  time.Minute = static_cast<int>(inDay / 60 % 60);
  time.Second = static_cast<int>(inDay % 60);
  return time;
}

UtcTime UtcTimeNow() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return UtcTimeOf(std::chrono::floor<std::chrono::seconds>(sinceEpoch).count());
}

std::string DateText(const CalendarDate& date) {
  std::string text;
  AppendDigits(text, date.Year, 4);
  text += '-';
  AppendDigits(text, date.Month, 2);
  text += '-';
  AppendDigits(text, date.Day, 2);
  return text;
}

std::optional<CalendarDate> DateFromText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = Digits(text.substr(0, 4));
  const auto month = Digits(text.substr(5, 2));
  const auto day = Digits(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const CalendarDate date{.Year = *year, .Month = *month, .Day = *day};
  if (!IsCalendarDate(date)) return std::nullopt;
  return date;
}
