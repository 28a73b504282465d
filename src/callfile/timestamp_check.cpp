#include "callfile/timestamp_check.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "l10n/messages.h"

namespace kolvento {
namespace {

constexpr CivilDate kFirstDate{2001, 1, 1};
constexpr CivilDate kLastDate{2010, 12, 28};
constexpr int kLastGeneratedDay = 28;
constexpr int kMinutesPerDay = 24 * 60;

// How far (in minutes) a fraction may sit from a whole minute and still be
// one. Near day 40000 a binary64 resolves about 1e-8 of a minute, so rounding
// never comes close, while a stray second (1/60) is far beyond it.
constexpr double kMinuteTolerance = 1e-6;

std::string Iso(const CivilDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

TimestampVerdict Broken(Rule rule, std::string problem) { return {std::nullopt, rule, std::move(problem)}; }

// Every digit of the binary64 value, with the user's decimal mark.
std::string Shown(double value) { return FormatMessage("%.17g", value); }

}  // namespace

TimestampVerdict CheckTimestamp(double ole_date) {
  const auto first_day = static_cast<double>(OleDayNumber(kFirstDate));
  const auto after_last_day = static_cast<double>(OleDayNumber(kLastDate) + 1);
  // Written so that NaN fails it too.
  if (!(ole_date >= first_day && ole_date < after_last_day)) {
    return Broken(Rule::kTimestampRange,
                  FormatMessage(Tr("timestamp %s is not a date from %s to %s"), Shown(ole_date).c_str(),
                                Iso(kFirstDate).c_str(), Iso(kLastDate).c_str()));
  }
  const double day_floor = std::floor(ole_date);
  const auto day_number = static_cast<std::int64_t>(day_floor);
  // Exact: both are multiples of the value's last bit, and the result is below 1.
  const double fraction = ole_date - day_floor;
  const double minutes = fraction * kMinutesPerDay;
  const double whole = std::round(minutes);
  const CivilDate date = CivilFromOleDay(day_number);

  if (std::fabs(minutes - whole) > kMinuteTolerance) {
    const double seconds = fraction * 86400.0;
    const std::string clock = FormatMessage("%02d:%02d:%06.3f", static_cast<int>(seconds / 3600),
                                            static_cast<int>(std::fmod(seconds, 3600) / 60), std::fmod(seconds, 60));
    return Broken(Rule::kTimestampMinute,
                  FormatMessage(Tr("timestamp %s %s is not a whole minute (its seconds are not zero)"),
                                Iso(date).c_str(), clock.c_str()));
  }
  if (date.day > kLastGeneratedDay) {
    return Broken(Rule::kTimestampDay,
                  FormatMessage(Tr("timestamp falls on %s, but the day of the month can only be 1 to %d"),
                                Iso(date).c_str(), kLastGeneratedDay));
  }
  // Within a hair of midnight that ends the day: no minute of this day.
  const auto minute_of_day = static_cast<int>(whole);
  const CallTime time{date, minute_of_day / 60, minute_of_day % 60};
  if (minute_of_day >= kMinutesPerDay || OleTimestamp(date, time.hour, time.minute) != ole_date) {
    return Broken(Rule::kTimestampRounding,
                  FormatMessage(Tr("timestamp %s is nearly %s, but not the same binary64 number as that minute (%s)"),
                                Shown(ole_date).c_str(), IsoLocalTime(time).c_str(),
                                Shown(OleTimestamp(date, time.hour, time.minute)).c_str()));
  }
  return {time, Rule::kTimestampRange, {}};
}

std::string IsoLocalTime(const CallTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", time.date.year, time.date.month, time.date.day,
                time.hour, time.minute);
  return text;
}

}  // namespace kolvento
