#pragma once

#include <array>
#include <cstdint>

#include "scenario/scenario.h"
#include "synthesis/weighted_draws.h"

namespace kolvento {

// The time law of a scenario, made ready to sample by the inverse of its
// distribution. A tick (a whole minute, second or millisecond, by the step)
// from `from` to `to` has a probability proportional to the weight of its
// hour of the day times the weight of its day of the week (each array first
// divided by its largest weight). That weight is constant over each hour, so
// the law's distribution is a sum over hours, and the sum over a whole week
// of hours repeats: the total is the first hour's part, the whole weeks, the
// whole hours left after them, and the last hour's part, computed without
// visiting a tick, for a span of any length.
class TimeSampler {
 public:
  explicit TimeSampler(const scenario::TimeLaw& law);

  // The tick at quantile u in [0, 1] of the law, as milliseconds since
  // 1899-12-30 00:00. Never decreases as u grows: sorted quantiles are sorted
  // times. Only ticks of positive weight are ever given.
  std::int64_t MillisecondAt(double u) const;

  // The weight of every tick in the hour that starts `hour` hours after
  // 1899-12-30 00:00 (a Saturday).
  double TickWeight(std::int64_t hour) const;
  double total() const { return sections_.total(); }

 private:
  static constexpr std::int64_t kHoursPerWeek = 168;

  // The ticks of one hour that lie in the span: the hour's first tick there,
  // how many, and the position within them of x, a distance into their
  // weight.
  std::int64_t TickIn(std::int64_t hour, std::int64_t first_tick, std::int64_t ticks, double x) const;

  std::int64_t tick_milliseconds_;
  std::int64_t ticks_per_hour_;
  std::int64_t first_tick_;  // ticks since 1899-12-30 00:00
  std::int64_t last_tick_;
  std::int64_t first_hour_;  // the hours that hold them
  std::int64_t last_hour_;
  std::int64_t whole_weeks_ = 0;  // of whole hours, from first_hour_ + 1
  std::int64_t hours_left_ = 0;   // whole hours after those weeks, before last_hour_
  std::array<double, 24> hours_{};
  std::array<double, 7> weekdays_{};
  WeightedChoice week_;      // the whole hours of one week from first_hour_ + 1, each of its ticks together
  WeightedChoice sections_;  // the first hour's ticks, the whole weeks, the hours left, the last hour's ticks
};

}  // namespace kolvento
