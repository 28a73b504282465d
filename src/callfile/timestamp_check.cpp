#include "callfile/timestamp_check.h"

#include <array>
#include <bit>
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

// The quick path. Every date of the range lies in one binade of binary64,
// [2^15, 2^16), where the values are the multiples of 2^-37: a timestamp's
// image holds the day number (less 2^15) above its low 37 bits, and the
// time of day in 2^-37ths in them. How day + fraction rounds to that grid
// depends on the fraction alone, so each minute has the same low bits on
// every day.
constexpr std::size_t kMinutesInADay = kMinutesPerDay;
constexpr int kFractionBits = 37;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kBinadeStart = std::uint64_t{1} << 15;
constexpr auto kFirstDayNumber = static_cast<std::uint64_t>(OleDayNumber(kFirstDate));
constexpr auto kAfterLastDayNumber = static_cast<std::uint64_t>(OleDayNumber(kLastDate) + 1);
static_assert(kFirstDayNumber >= kBinadeStart && kAfterLastDayNumber <= 2 * kBinadeStart);
constexpr auto kFirstDayImage = std::bit_cast<std::uint64_t>(static_cast<double>(kFirstDayNumber));
constexpr auto kAfterLastDayImage = std::bit_cast<std::uint64_t>(static_cast<double>(kAfterLastDayNumber));

// minute * 2^37 / 1440 to the nearest integer: never a tie, as 1440 = 2^5 * 45.
constexpr std::uint64_t NearestFractionBits(std::uint64_t minute) {
  return ((minute << (kFractionBits - 5 + 1)) + 45) / 90;
}

// How far the low bits of each minute's timestamp, as OleTimestamp rounds it
// here at run time (like the comparison in CheckTimestamp), lie from
// NearestFractionBits: 0 but where rounding to binary64 first moved a value
// across a midpoint of the grid. A byte a minute, so that the table stays in
// the first-level cache while a file streams through it.
using MinuteCorrections = std::array<std::int8_t, kMinutesInADay>;

MinuteCorrections MakeMinuteCorrections() {
  MinuteCorrections corrections{};
  for (std::size_t minute = 0; minute < corrections.size(); ++minute) {
    const int whole = static_cast<int>(minute);
    const std::uint64_t bits =
        std::bit_cast<std::uint64_t>(OleTimestamp(kFirstDate, whole / 60, whole % 60)) & kFractionMask;
    corrections[minute] = static_cast<std::int8_t>(static_cast<std::int64_t>(bits - NearestFractionBits(minute)));
  }
  return corrections;
}

const MinuteCorrections kMinuteCorrections = MakeMinuteCorrections();

// The date of each day of the range, worked out by the compiler rather than
// for every record, in four bytes a day.
struct PackedDate {
  std::uint16_t year;
  std::uint8_t month;
  std::uint8_t day;
};
using RangeDates = std::array<PackedDate, kAfterLastDayNumber - kFirstDayNumber>;

constexpr RangeDates MakeRangeDates() {
  RangeDates dates{};
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const CivilDate date = CivilFromOleDay(static_cast<std::int64_t>(kFirstDayNumber + i));
    dates[i] = {static_cast<std::uint16_t>(date.year), static_cast<std::uint8_t>(date.month),
                static_cast<std::uint8_t>(date.day)};
  }
  return dates;
}

constexpr RangeDates kRangeDates = MakeRangeDates();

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

std::optional<CallTime> SoundTimestamp(double ole_date) {
  // Positive binary64 values order as their images do; the images of NaN
  // and of negative values lie above every date's.
  const auto image = std::bit_cast<std::uint64_t>(ole_date);
  if (image < kFirstDayImage || image >= kAfterLastDayImage) return std::nullopt;
  const std::uint64_t fraction = image & kFractionMask;
  const std::uint64_t day_number = kBinadeStart + ((image & kMantissaMask) >> kFractionBits);
  // The nearest minute: no other minute can have these bits.
  const std::uint64_t minute = (fraction * kMinutesInADay + (std::uint64_t{1} << (kFractionBits - 1))) >> kFractionBits;
  if (minute >= kMinutesInADay) return std::nullopt;
  if (fraction != NearestFractionBits(minute) + static_cast<std::uint64_t>(kMinuteCorrections[minute])) {
    return std::nullopt;
  }
  const PackedDate date = kRangeDates[day_number - kFirstDayNumber];
  if (date.day > kLastGeneratedDay) return std::nullopt;
  const auto minute_of_day = static_cast<int>(minute);
  return CallTime{{date.year, date.month, date.day}, minute_of_day / 60, minute_of_day % 60};
}

std::string IsoLocalTime(const CallTime& time) {
  char text[40];
  const int second = time.millisecond / 1000;
  const int fraction = time.millisecond % 1000;
  const int written = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.date.year, time.date.month,
                                    time.date.day, time.hour, time.minute, second);
  if (fraction != 0 && written > 0) {
    std::snprintf(text + written, sizeof text - static_cast<std::size_t>(written), ".%03d", fraction);
  }
  return text;
}

}  // namespace kolvento
