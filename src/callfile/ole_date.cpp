#include "callfile/ole_date.h"

#include <cmath>

namespace kolvento {
namespace {

// 10000-01-01, the first day after the last a timestamp may fall on.
constexpr std::int64_t kDayAfterLast = OleDayNumber({10000, 1, 1});

}  // namespace

double OleTimestamp(CivilDate date, int hour, int minute) {
  const double fraction = static_cast<double>(hour * 3600000 + minute * 60000) / 86400000.0;
  return static_cast<double>(OleDayNumber(date)) + fraction;
}

double OleTimestampOfMillisecond(std::int64_t millisecond) {
  const std::int64_t day = millisecond / kMillisecondsPerDay;
  const double fraction =
      static_cast<double>(millisecond % kMillisecondsPerDay) / static_cast<double>(kMillisecondsPerDay);
  return static_cast<double>(day) + fraction;
}

std::optional<std::int64_t> MillisecondOfOleTimestamp(double ole_date) {
  // Written so that NaN fails it too.
  if (!(ole_date >= 0 && ole_date < static_cast<double>(kDayAfterLast))) return std::nullopt;
  const double day = std::floor(ole_date);
  // Exact: both are multiples of the value's last bit. Up to 9999 a binary64
  // near a day number resolves about 40 microseconds, so the nearest
  // millisecond is the only one that can round to the value.
  const double fraction = ole_date - day;
  const auto of_day = static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(kMillisecondsPerDay)));
  const std::int64_t millisecond = static_cast<std::int64_t>(day) * kMillisecondsPerDay + of_day;
  if (of_day >= kMillisecondsPerDay || OleTimestampOfMillisecond(millisecond) != ole_date) return std::nullopt;
  return millisecond;
}

}  // namespace kolvento
