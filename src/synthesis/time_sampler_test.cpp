#include "synthesis/time_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "callfile/ole_date.h"
#include "callfile/timestamp_check.h"

namespace kolvento {
namespace {

using scenario::LocalTime;
using scenario::TimeStep;

constexpr std::int64_t kHour = 3600000;

std::int64_t MillisecondOf(const LocalTime& time) {
  return OleDayNumber({time.year, time.month, time.day}) * scenario::kMillisecondsPerDay + time.millisecond;
}

std::int64_t Ms(int hour, int minute, int second = 0, int millisecond = 0) {
  return ((hour * std::int64_t{60} + minute) * 60 + second) * 1000 + millisecond;
}

// An office's week, in weights that are powers of two (and 0), so that every
// sum below is exact and the sampler can be held to the brute force's tick.
constexpr std::array<double, 24> kOfficeHours = {0, 0, 0, 0, 0, 0, 1, 2, 8, 8, 8, 8,
                                                 4, 8, 8, 8, 8, 4, 2, 1, 1, 0, 0, 0};
constexpr std::array<double, 7> kOfficeWeek = {8, 8, 8, 8, 8, 2, 0};
// Weights of no special form.
constexpr std::array<double, 24> kUnevenHours = {0.3, 0,  0,   0, 0,    1.7, 3, 5, 11, 13, 9,   7,
                                                 6,   10, 9.5, 9, 8.25, 5,   3, 2, 1,  1,  0.5, 0.1};
constexpr std::array<double, 7> kUnevenWeek = {9, 10, 11, 10, 7, 1.5, 0};

struct Window {
  const char* comment;
  LocalTime from;
  LocalTime to;
  TimeStep step;
};

const Window kWindows[] = {
    {"within one hour", {2024, 3, 1, Ms(8, 30)}, {2024, 3, 1, Ms(8, 45)}, TimeStep::kMinute},
    {"two parts of hours and no whole hour", {2024, 3, 1, Ms(8, 30)}, {2024, 3, 1, Ms(9, 10)}, TimeStep::kMinute},
    {"whole weeks from a Monday", {2024, 2, 26, 0}, {2024, 3, 31, Ms(23, 59)}, TimeStep::kMinute},
    {"weeks, hours left and both ends cut", {2024, 3, 1, Ms(13, 17)}, {2024, 4, 20, Ms(6, 3)}, TimeStep::kMinute},
    {"seconds across two midnights", {2024, 3, 3, Ms(23, 59, 30)}, {2024, 3, 5, Ms(0, 0, 29)}, TimeStep::kSecond},
    {"milliseconds across an hour",
     {2024, 3, 4, Ms(10, 59, 59, 990)},
     {2024, 3, 4, Ms(11, 0, 0, 20)},
     TimeStep::kMillisecond},
    {"the first day of the calendar", {1899, 12, 30, 0}, {1900, 1, 9, Ms(12, 0)}, TimeStep::kMinute},
};

scenario::TimeLaw LawOf(const Window& window, const std::array<double, 24>& hours,
                        const std::array<double, 7>& weekdays) {
  scenario::TimeLaw law;
  law.from = window.from;
  law.to = window.to;
  law.step = window.step;
  law.hours = hours;
  law.weekdays = weekdays;
  return law;
}

// Every tick of a short span with its weight: the law written out.
struct BruteForce {
  std::int64_t tick;
  std::int64_t first;
  std::vector<double> after;  // the sum of the weights up to and with each tick

  explicit BruteForce(const scenario::TimeLaw& law) : tick(scenario::TickMilliseconds(law.step)) {
    const double top_hour = *std::max_element(law.hours.begin(), law.hours.end());
    const double top_day = *std::max_element(law.weekdays.begin(), law.weekdays.end());
    first = MillisecondOf(law.from);
    double sum = 0;
    for (std::int64_t ms = first; ms <= MillisecondOf(law.to); ms += tick) {
      const std::int64_t day = ms / scenario::kMillisecondsPerDay;
      const double weight = (law.hours[static_cast<std::size_t>(ms / kHour % 24)] / top_hour) *
                            (law.weekdays[static_cast<std::size_t>((day + 5) % 7)] / top_day);
      after.push_back(sum += weight);
    }
  }
  double Before(std::size_t i) const { return i == 0 ? 0.0 : after[i - 1]; }
  double Weight(std::size_t i) const { return after[i] - Before(i); }
  std::size_t IndexOf(std::int64_t ms) const { return static_cast<std::size_t>((ms - first) / tick); }
  // The inverse of the law: the first tick whose sum exceeds x.
  std::int64_t At(double x) const {
    const auto found = std::upper_bound(after.begin(), after.end(), x);
    std::size_t i = found == after.end() ? after.size() - 1 : static_cast<std::size_t>(found - after.begin());
    while (Weight(i) == 0) --i;
    return first + static_cast<std::int64_t>(i) * tick;
  }
};

std::vector<double> Units() {
  std::vector<double> units = {0.0, 1e-12, 0.25, 0.5, 0.75, 1 - 1e-12, 1.0};
  std::mt19937_64 engine(7);
  for (int i = 0; i < 20000; ++i) units.push_back(std::ldexp(static_cast<double>(engine() >> 11), -53));
  for (int i = 0; i <= 5000; ++i) units.push_back(i / 5000.0);
  return units;
}

// With weights whose sums are exact, the sampler's tick is the brute force's,
// in every section of the span: the first hour's part, the whole weeks, the
// hours left, the last hour's part.
TEST(TimeSamplerTest, TheInverseIsTheBruteForcesTickWhenSumsAreExact) {
  for (const Window& window : kWindows) {
    const scenario::TimeLaw law = LawOf(window, kOfficeHours, kOfficeWeek);
    const BruteForce brute(law);
    if (brute.after.back() == 0) continue;  // no tick of weight in this span: the reader refuses it
    const TimeSampler sampler(law);
    EXPECT_EQ(sampler.total(), brute.after.back()) << window.comment;
    for (const double u : Units()) {
      ASSERT_EQ(sampler.MillisecondAt(u), brute.At(u * brute.after.back())) << window.comment << ", u = " << u;
    }
  }
}

// With any weights, the tick found is where the law's distribution crosses
// u times the total, to the rounding of the sums.
TEST(TimeSamplerTest, TheInverseFindsWhereTheDistributionCrossesU) {
  for (const Window& window : kWindows) {
    const scenario::TimeLaw law = LawOf(window, kUnevenHours, kUnevenWeek);
    const BruteForce brute(law);
    if (brute.after.back() == 0) continue;
    const TimeSampler sampler(law);
    const double slack = brute.after.back() * 1e-12;
    EXPECT_NEAR(sampler.total(), brute.after.back(), slack) << window.comment;
    for (const double u : Units()) {
      const std::int64_t ms = sampler.MillisecondAt(u);
      const double x = u * sampler.total();
      const std::size_t i = brute.IndexOf(ms);
      ASSERT_LT(i, brute.after.size()) << window.comment << ", u = " << u;
      ASSERT_GT(brute.Weight(i), 0) << window.comment << ", u = " << u;
      ASSERT_LE(brute.Before(i), x + slack) << window.comment << ", u = " << u;
      ASSERT_GE(brute.after[i], std::min(x, brute.after.back()) - slack) << window.comment << ", u = " << u;
    }
  }
}

// Over the whole calendar in milliseconds (some 2.5e14 ticks, never visited
// one by one), sorted quantiles are sorted times, each a tick of weight
// within the span, and the ends of the law are its first and last ticks of
// weight.
TEST(TimeSamplerTest, EightThousandYearsOfMillisecondsAreSampledInOrder) {
  scenario::TimeLaw law;
  law.from = {1899, 12, 30, 0};
  law.to = {9999, 12, 31, scenario::LastTickOfDay(TimeStep::kMillisecond)};
  law.step = TimeStep::kMillisecond;
  law.hours = kUnevenHours;
  law.weekdays = kUnevenWeek;
  const TimeSampler sampler(law);
  std::vector<double> units = Units();
  std::sort(units.begin(), units.end());
  std::int64_t previous = -1;
  for (const double u : units) {
    const std::int64_t ms = sampler.MillisecondAt(u);
    ASSERT_GE(ms, previous) << u;
    ASSERT_GE(ms, MillisecondOf(law.from));
    ASSERT_LE(ms, MillisecondOf(law.to));
    ASSERT_GT(sampler.TickWeight(ms / kHour), 0) << u;
    previous = ms;
  }
  // 1899-12-30 is a Saturday, 1900-01-01 a Monday; Sunday's weight is 0 and
  // hour 0's is 0.3: the law starts on Saturday at midnight.
  EXPECT_EQ(sampler.MillisecondAt(0), 0);
  // 9999-12-31 is a Friday; hour 23 has weight 0.1: the law ends on its last millisecond.
  EXPECT_EQ(sampler.MillisecondAt(1), MillisecondOf(law.to));
}

// A chronological run asks for quantiles in narrow ranges: each of a
// million equal slices of the law is its own span of times, in order.
TEST(TimeSamplerTest, SlicesOfTheLawFollowOneAnother) {
  const scenario::TimeLaw law = LawOf(kWindows[3], kUnevenHours, kUnevenWeek);
  const TimeSampler sampler(law);
  std::int64_t previous = sampler.MillisecondAt(0);
  for (int slice = 1; slice <= 1000000; ++slice) {
    const std::int64_t ms = sampler.MillisecondAt(static_cast<double>(slice) / 1000000);
    ASSERT_GE(ms, previous) << slice;
    previous = ms;
  }
}

std::vector<CivilDate> Days() {
  return {{1899, 12, 30}, {2001, 1, 1}, {2005, 6, 18}, {2010, 12, 28}, {2024, 2, 29}, {9999, 12, 31}};
}

// For whole minutes the timestamp is the bits the call files have always
// carried, and the inspector reads back the same minute where it checks.
TEST(TimeSamplerTest, WholeMinutesAreTheFormatsTimestamps) {
  for (const CivilDate& date : Days()) {
    const std::int64_t day = OleDayNumber(date);
    for (int minute = 0; minute < 1440; ++minute) {
      const double timestamp =
          OleTimestampOfMillisecond(day * scenario::kMillisecondsPerDay + std::int64_t{minute} * 60000);
      ASSERT_EQ(timestamp, OleTimestamp(date, minute / 60, minute % 60)) << date.year << " " << minute;
      if (date.year >= 2001 && date.year <= 2010 && date.day <= 28) {
        const TimestampVerdict verdict = CheckTimestamp(timestamp);
        ASSERT_TRUE(verdict.time) << verdict.problem;
        EXPECT_EQ(verdict.time->hour * 60 + verdict.time->minute, minute);
      }
    }
  }
}

// Seconds and milliseconds read back by rounding the fraction, as whole
// minutes do, up to 9999-12-31.
TEST(TimeSamplerTest, SecondsAndMillisecondsReadBackByRounding) {
  for (const CivilDate& date : Days()) {
    const std::int64_t day = OleDayNumber(date);
    for (std::int64_t ms = 0; ms < scenario::kMillisecondsPerDay; ms += 997) {
      const double timestamp = OleTimestampOfMillisecond(day * scenario::kMillisecondsPerDay + ms);
      ASSERT_EQ(std::floor(timestamp), static_cast<double>(day));
      ASSERT_EQ(std::llround((timestamp - std::floor(timestamp)) * 86400000.0), ms) << date.year;
    }
    for (std::int64_t second = 0; second < 86400; ++second) {
      const double timestamp = OleTimestampOfMillisecond(day * scenario::kMillisecondsPerDay + second * 1000);
      ASSERT_EQ(std::floor(timestamp), static_cast<double>(day));
      ASSERT_EQ(std::llround((timestamp - std::floor(timestamp)) * 86400.0), second) << date.year;
    }
  }
}

}  // namespace
}  // namespace kolvento
