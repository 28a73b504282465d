#pragma once

#include <cstdint>
#include <optional>

namespace kolvento {

// OLE Automation dates: a binary64 whose integral part counts days since
// 30 December 1899 and whose fraction is the time of day.

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

namespace ole_date_detail {

// Day 0 of the OLE calendar, 1899-12-30, counted from 1970-01-01.
inline constexpr std::int64_t kOleEpochFromUnix = -25569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace ole_date_detail

// Days from 30 December 1899 to the given proleptic Gregorian date. Both
// directions are constexpr, so that the reader's range of day numbers, and
// its table of the dates in that range, are worked out by the compiler.
constexpr std::int64_t OleDayNumber(CivilDate date) {
  return ole_date_detail::DaysFromCivil(date.year, date.month, date.day) - ole_date_detail::kOleEpochFromUnix;
}

// The inverse of OleDayNumber.
constexpr CivilDate CivilFromOleDay(std::int64_t day_number) {
  const std::int64_t z = day_number + ole_date_detail::kOleEpochFromUnix + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  return {year, month, day};
}

// The timestamp of a whole minute, rounded exactly as the call files carry it:
// first the day fraction (hour * 3600000 + minute * 60000) / 86400000 to the
// nearest binary64, then its sum with the day number to the nearest binary64.
double OleTimestamp(CivilDate date, int hour, int minute);

inline constexpr std::int64_t kMillisecondsPerDay = 86400000;

// The day of the week of day `day_number` (0 or more), Monday 0 to Sunday 6:
// 1899-12-30, day 0, was a Saturday.
constexpr int OleWeekday(std::int64_t day_number) { return static_cast<int>((day_number + 5) % 7); }

// The timestamp of a time in milliseconds since 1899-12-30 00:00 (0 or
// more): the day number plus (the milliseconds of the day / 86400000,
// rounded to a binary64), rounded to a binary64. For a whole minute this is
// exactly OleTimestamp.
double OleTimestampOfMillisecond(std::int64_t millisecond);

// The millisecond since 1899-12-30 00:00 whose timestamp is exactly
// `ole_date`; none for a value that is no such timestamp (a fraction of a
// millisecond, a value rounded otherwise, one before day 0, not finite, or
// past 9999-12-31).
std::optional<std::int64_t> MillisecondOfOleTimestamp(double ole_date);

}  // namespace kolvento
