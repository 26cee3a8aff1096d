#pragma once
// The day's game: one campaign for everyone on a day, seeded from the date in UTC by a rule that
// anyone can check, the same on every device and every build. The date comes from the system's
// clock (the programs) or from the page; the seed from the date alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A day of the Gregorian calendar.
struct CalendarDate {
  int Year = 1970;
  int Month = 1;  // 1 to 12
  int Day = 1;    // 1 to the month's last
  bool operator==(const CalendarDate&) const = default;
};

// A moment in UTC, to the second.
struct UtcTime {
  CalendarDate Date;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// The day's seed: the date written as the decimal number YYYYMMDD (2027-01-04 gives 20270104).
std::uint64_t DailySeed(const CalendarDate& date);

// Whether the date is a day of the calendar, in the years 1 to 9999 that "YYYY-MM-DD" writes.
bool IsCalendarDate(const CalendarDate& date);

// The moment `seconds` after 1970-01-01 00:00:00 UTC (before it, for a negative count).
UtcTime UtcTimeOf(std::int64_t seconds);

// The system clock's time now, in UTC.
UtcTime UtcTimeNow();

// The date as "YYYY-MM-DD", as a recording's "daily" line and the replay's words write it.
std::string DateText(const CalendarDate& date);

// "YYYY-MM-DD" back to its date: nothing where the text is no such day.
std::optional<CalendarDate> DateFromText(std::string_view text);
