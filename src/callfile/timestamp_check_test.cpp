#include "callfile/timestamp_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace kolvento
