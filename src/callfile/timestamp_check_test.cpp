#include "callfile/timestamp_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>

#include "callfile/ole_date.h"

namespace kolvento {
namespace {

// Days since 1899-12-30, worked out by hand: 2001-01-01 is 36892 and
// 2010-12-28 is 36892 + 10 * 365 + 2 leap days (2004, 2008) - 4 = 40540.
constexpr double kFirstDay = 36892;
constexpr double kLastDay = 40540;

TEST(TimestampCheckTest, AcceptsWholeMinutesOfTheGeneratedDatesAndNamesThem) {
  struct Case {
    double ole_date;
    const char* iso;
  };
  const Case cases[] = {
      {kFirstDay, "2001-01-01T00:00:00"},
      {kLastDay + (23 * 60 + 59) / 1440.0, "2010-12-28T23:59:00"},
      // 2004-03-07 is 36892 + 3 * 365 + 31 + 29 + 6 = 38053.
      {38053 + (14 * 60 + 5) / 1440.0, "2004-03-07T14:05:00"},
      {38053 + 0.5, "2004-03-07T12:00:00"},
  };
  for (const Case& c : cases) {
    const TimestampVerdict verdict = CheckTimestamp(c.ole_date);
    ASSERT_TRUE(verdict.time) << c.iso << ": " << verdict.problem;
    EXPECT_EQ(IsoLocalTime(*verdict.time), c.iso);
  }
}

TEST(TimestampCheckTest, RejectsWhatTheGeneratorNeverWrites) {
  const double at_0405 = 38053 + (14 * 60 + 5) / 1440.0;
  struct Case {
    const char* comment;
    double ole_date;
    Rule rule;
  };
  const Case cases[] = {
      {"the minute before 2001", kFirstDay - 1 / 1440.0, Rule::kTimestampRange},
      {"the day after 2010-12-28", kLastDay + 1, Rule::kTimestampRange},
      {"0, the OLE epoch", 0.0, Rule::kTimestampRange},
      {"negative", -38053.5, Rule::kTimestampRange},
      {"beyond any 64-bit day count", 1e300, Rule::kTimestampRange},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), Rule::kTimestampRange},
      {"infinity", std::numeric_limits<double>::infinity(), Rule::kTimestampRange},
      {"one second past a minute", at_0405 + 1 / 86400.0, Rule::kTimestampMinute},
      {"one millisecond before a minute", at_0405 - 0.001 / 86400.0, Rule::kTimestampMinute},
      {"2004-02-29, a real date but after the 28th", 38046 + 0.25, Rule::kTimestampDay},
      {"2010-01-31", 40209.0, Rule::kTimestampDay},
      {"one binary64 step above a minute", std::nextafter(at_0405, 1e9), Rule::kTimestampRounding},
      {"one binary64 step below a minute", std::nextafter(at_0405, 0.0), Rule::kTimestampRounding},
      {"a hair before midnight: no minute of its own day", std::nextafter(38054.0, 0.0), Rule::kTimestampRounding},
  };
  for (const Case& c : cases) {
    const TimestampVerdict verdict = CheckTimestamp(c.ole_date);
    EXPECT_FALSE(verdict.time) << c.comment;
    EXPECT_EQ(verdict.rule, c.rule) << c.comment << ": " << verdict.problem;
    EXPECT_FALSE(verdict.problem.empty()) << c.comment;
  }
}

// SoundTimestamp must say yes exactly where CheckTimestamp does, and name the
// same minute: the walk trusts it for every record and asks CheckTimestamp
// only about those it refuses.
void ExpectSameAnswer(double ole_date) {
  const TimestampVerdict verdict = CheckTimestamp(ole_date);
  const std::optional<CallTime> sound = SoundTimestamp(ole_date);
  ASSERT_EQ(sound.has_value(), verdict.time.has_value())
      << std::hexfloat << ole_date << std::defaultfloat << " (" << ole_date << "): " << verdict.problem;
  if (!sound) return;
  EXPECT_EQ(IsoLocalTime(*sound), IsoLocalTime(*verdict.time)) << std::hexfloat << ole_date;
}

TEST(TimestampCheckTest, SoundTimestampAcceptsEveryMinuteCheckTimestampAccepts) {
  // Every day from two days before the range to two days after it (the 29th,
  // 30th and 31st of each month among them), each at every seventh minute
  // from a start that moves on from day to day, so that every minute of the
  // day is met on hundreds of days; and every minute of a few days.
  const auto day_number = [](double day) { return static_cast<std::int64_t>(day); };
  for (double day = kFirstDay - 2; day <= kLastDay + 2; ++day) {
    const CivilDate date = CivilFromOleDay(day_number(day));
    for (int minute = static_cast<int>(day_number(day) % 7); minute < 24 * 60; minute += 7) {
      ExpectSameAnswer(OleTimestamp(date, minute / 60, minute % 60));
    }
  }
  for (const CivilDate date : {CivilDate{2001, 1, 1}, CivilDate{2004, 2, 28}, CivilDate{2010, 12, 28}}) {
    for (int minute = 0; minute < 24 * 60; ++minute) ExpectSameAnswer(OleTimestamp(date, minute / 60, minute % 60));
  }
}

TEST(TimestampCheckTest, SoundTimestampRefusesWhatCheckTimestampRefuses) {
  const double at_0405 = 38053 + (14 * 60 + 5) / 1440.0;
  const double odd_values[] = {
      0.0,
      -0.0,
      -38053.5,
      1e300,
      -1e300,
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::denorm_min(),
      kFirstDay,
      std::nextafter(kFirstDay, 0.0),
      kLastDay + 1,
      std::nextafter(kLastDay + 1, 0.0),
      kLastDay + 1439 / 1440.0,
      32768.0,
      std::nextafter(32768.0, 0.0),
      65536.0,
      at_0405 + 1 / 86400.0,
      at_0405 + 30 / 86400.0,
      at_0405 - 0.001 / 86400.0,
      at_0405 + 0.5 / 1440,
      std::nextafter(38054.0, 0.0),
      38046.25,
  };
  for (const double value : odd_values) ExpectSameAnswer(value);
  // Around a sample of minutes of every day: a step or two of binary64 off,
  // and the multiples of 2^-37 (the grid of the range) off by one.
  for (double day = kFirstDay - 1; day <= kLastDay + 1; ++day) {
    for (int minute = 0; minute < 24 * 60; minute += 97) {
      const double exact = OleTimestamp(CivilFromOleDay(static_cast<std::int64_t>(day)), minute / 60, minute % 60);
      ExpectSameAnswer(std::nextafter(exact, 0.0));
      ExpectSameAnswer(std::nextafter(exact, 1e9));
      ExpectSameAnswer(std::nextafter(std::nextafter(exact, 1e9), 1e9));
    }
  }
}

}  // namespace
}  // namespace kolvento
