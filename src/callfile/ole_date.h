#pragma once

#include <cstdint>

namespace kolvento {

// OLE Automation dates: a binary64 whose integral part counts days since
// 30 December 1899 and whose fraction is the time of day.

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

// Days from 30 December 1899 to the given proleptic Gregorian date.
std::int64_t OleDayNumber(CivilDate date);
// The inverse of OleDayNumber.
CivilDate CivilFromOleDay(std::int64_t day_number);

// The timestamp of a whole minute, rounded exactly as the call files carry it:
// first the day fraction (hour * 3600000 + minute * 60000) / 86400000 to the
// nearest binary64, then its sum with the day number to the nearest binary64.
double OleTimestamp(CivilDate date, int hour, int minute);

}  // namespace kolvento
