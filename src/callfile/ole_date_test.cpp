#include "callfile/ole_date.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kolvento {
namespace {

struct DayCase {
  CivilDate date;
  std::int64_t day_number;  // worked out with another calendar library
};

TEST(OleDateTest, DayNumbersOfKnownDates) {
  const DayCase cases[] = {
      {{1899, 12, 30}, 0},      // the epoch
      {{1900, 3, 1}, 61},       // no 29 February 1900
      {{1970, 1, 1}, 25569},    // the Unix epoch
      {{2001, 1, 1}, 36892},    // the first date a run makes
      {{2004, 2, 28}, 38045},   // in a leap year
      {{2008, 3, 1}, 39508},    // after a leap day
      {{2010, 12, 28}, 40540},  // the last date a run makes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OleDayNumber(c.date), c.day_number) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    const CivilDate back = CivilFromOleDay(c.day_number);
    EXPECT_EQ(back.year, c.date.year);
    EXPECT_EQ(back.month, c.date.month);
    EXPECT_EQ(back.day, c.date.day);
  }
}

TEST(OleDateTest, CivilFromOleDayInvertsEveryDayOfTheRange) {
  for (std::int64_t day = 36892; day <= 40540; ++day) {
    ASSERT_EQ(OleDayNumber(CivilFromOleDay(day)), day);
  }
}

struct TimeCase {
  int hour;
  int minute;
  std::uint64_t bits;  // IEEE 754 image of 36892 + fraction, from an independent computation
};

TEST(OleDateTest, TimestampRoundsLikeTheFilesDo) {
  const TimeCase cases[] = {
      {0, 0, 0x40e2038000000000},                                  // midnight: the day number alone
      {12, 0, 0x40e2039000000000},                                 // noon: exactly .5
      {6, 0, 0x40e2038800000000},                                  // exactly .25
      {0, 1, 0x40e2038005b05b06},                                  // the smallest step
      {13, 37, 0x40e2039227d27d28}, {23, 59, 0x40e2039ffa4fa4fa},  // the last minute of the day
  };
  for (const auto& c : cases) {
    const double value = OleTimestamp({2001, 1, 1}, c.hour, c.minute);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), c.bits) << c.hour << ":" << c.minute;
  }
}

// Days of the week by the calendar: a Saturday, the first Monday of 2001,
// a leap day, the last day a timestamp may hold.
TEST(OleDateTest, WeekdaysFollowTheCalendar) {
  struct Case {
    CivilDate date;
    int weekday;  // Monday 0
  };
  const Case cases[] = {{{1899, 12, 30}, 5}, {{2001, 1, 1}, 0}, {{2024, 2, 29}, 3}, {{9999, 12, 31}, 4}};
  for (const Case& c : cases) EXPECT_EQ(OleWeekday(OleDayNumber(c.date)), c.weekday) << c.date.year;
}

// A timestamp reads back as its millisecond; a value that is the timestamp
// of none does not.
TEST(OleDateTest, MillisecondsReadBackOnlyFromTheirOwnTimestamps) {
  const std::int64_t last = OleDayNumber({9999, 12, 31}) * kMillisecondsPerDay + kMillisecondsPerDay - 1;
  for (const std::int64_t ms : {std::int64_t{0}, std::int64_t{1}, std::int64_t{86399999},
                                OleDayNumber({2024, 2, 29}) * kMillisecondsPerDay + 43200123, last}) {
    const double timestamp = OleTimestampOfMillisecond(ms);
    EXPECT_EQ(MillisecondOfOleTimestamp(timestamp), ms) << ms;
    if (ms > 0) {
      EXPECT_EQ(MillisecondOfOleTimestamp(std::nextafter(timestamp, 0.0)), std::nullopt) << ms;
    }
  }
  for (const double outside : {-1.0, -1e-9, static_cast<double>(OleDayNumber({10000, 1, 1})),
                               std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(MillisecondOfOleTimestamp(outside), std::nullopt) << outside;
  }
}

}  // namespace
}  // namespace kolvento
