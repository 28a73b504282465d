#include "synthesis/time_sampler.h"

#include <algorithm>
#include <cmath>

#include "callfile/ole_date.h"

namespace kolvento {
namespace {

constexpr std::int64_t kMillisecondsPerHour = 3600000;

std::int64_t MillisecondOf(const scenario::LocalTime& time) {
  return OleDayNumber({time.year, time.month, time.day}) * scenario::kMillisecondsPerDay + time.millisecond;
}

template <std::size_t N>
std::array<double, N> NormalisedArray(const std::array<double, N>& weights) {
  const std::vector<double> normalised = Normalised(weights);
  std::array<double, N> out{};
  std::copy(normalised.begin(), normalised.end(), out.begin());
  return out;
}

}  // namespace

TimeSampler::TimeSampler(const scenario::TimeLaw& law)
    : tick_milliseconds_(scenario::TickMilliseconds(law.step)),
      ticks_per_hour_(kMillisecondsPerHour / tick_milliseconds_),
      first_tick_(MillisecondOf(law.from) / tick_milliseconds_),
      last_tick_(MillisecondOf(law.to) / tick_milliseconds_),
      first_hour_(first_tick_ / ticks_per_hour_),
      last_hour_(last_tick_ / ticks_per_hour_),
      hours_(NormalisedArray(law.hours)),
      weekdays_(NormalisedArray(law.weekdays)) {
  const auto per_hour = static_cast<double>(ticks_per_hour_);
  std::array<double, kHoursPerWeek> week{};
  for (std::int64_t j = 0; j < kHoursPerWeek; ++j) {
    week[static_cast<std::size_t>(j)] = TickWeight(first_hour_ + 1 + j) * per_hour;
  }
  week_ = WeightedChoice(week);

  std::array<double, 4> sections{};
  if (first_hour_ == last_hour_) {
    sections[0] = TickWeight(first_hour_) * static_cast<double>(last_tick_ - first_tick_ + 1);
  } else {
    const std::int64_t whole_hours = last_hour_ - first_hour_ - 1;
    whole_weeks_ = whole_hours / kHoursPerWeek;
    hours_left_ = whole_hours % kHoursPerWeek;
    sections[0] = TickWeight(first_hour_) * static_cast<double>((first_hour_ + 1) * ticks_per_hour_ - first_tick_);
    sections[1] = static_cast<double>(whole_weeks_) * week_.total();
    sections[2] = week_.Start(static_cast<std::size_t>(hours_left_));
    sections[3] = TickWeight(last_hour_) * static_cast<double>(last_tick_ - last_hour_ * ticks_per_hour_ + 1);
  }
  sections_ = WeightedChoice(sections);
}

double TimeSampler::TickWeight(std::int64_t hour) const {
  // Day 0, 1899-12-30, was a Saturday: 5 counting from Monday.
  return hours_[static_cast<std::size_t>(hour % 24)] * weekdays_[static_cast<std::size_t>(OleWeekday(hour / 24))];
}

std::int64_t TimeSampler::TickIn(std::int64_t hour, std::int64_t first_tick, std::int64_t ticks, double x) const {
  // The tick's place among the hour's ticks follows x, rather than a draw of
  // its own, so that the time never decreases as u grows, within an hour too.
  double place = std::floor(std::max(x, 0.0) / TickWeight(hour));
  // Written so that a NaN (0 / 0, from weights whose product underflowed,
  // which only a law made past the scenario reader can have) also lands on
  // the hour's last tick instead of in an undefined conversion.
  if (!(place < static_cast<double>(ticks - 1))) place = static_cast<double>(ticks - 1);
  return (first_tick + static_cast<std::int64_t>(place)) * tick_milliseconds_;
}

std::int64_t TimeSampler::MillisecondAt(double u) const {
  const double x = u * sections_.total();
  const std::size_t section = sections_.PickAt(x);
  const double y = x - sections_.Start(section);
  const std::int64_t first_whole_hour = first_hour_ + 1;
  switch (section) {
    case 0: {
      const std::int64_t end = first_hour_ == last_hour_ ? last_tick_ + 1 : first_whole_hour * ticks_per_hour_;
      return TickIn(first_hour_, first_tick_, end - first_tick_, y);
    }
    case 1: {
      // The week that holds y: the last whose start, k times a week's weight,
      // is at most y, both as rounded; a week is never entered below its start.
      const double week_weight = week_.total();
      const auto last_week = static_cast<double>(whole_weeks_ - 1);
      auto week = static_cast<std::int64_t>(std::clamp(std::floor(y / week_weight), 0.0, last_week));
      while (week > 0 && static_cast<double>(week) * week_weight > y) --week;
      while (week + 1 < whole_weeks_ && static_cast<double>(week + 1) * week_weight <= y) ++week;
      const double z = y - static_cast<double>(week) * week_weight;
      const std::size_t j = week_.PickAt(z);
      const std::int64_t hour = first_whole_hour + week * kHoursPerWeek + static_cast<std::int64_t>(j);
      return TickIn(hour, hour * ticks_per_hour_, ticks_per_hour_, z - week_.Start(j));
    }
    case 2: {
      const std::size_t j = week_.PickAmongFirst(y, static_cast<std::size_t>(hours_left_));
      const std::int64_t hour = first_whole_hour + whole_weeks_ * kHoursPerWeek + static_cast<std::int64_t>(j);
      return TickIn(hour, hour * ticks_per_hour_, ticks_per_hour_, y - week_.Start(j));
    }
    default:
      return TickIn(last_hour_, last_hour_ * ticks_per_hour_, last_tick_ - last_hour_ * ticks_per_hour_ + 1, y);
  }
}

}  // namespace kolvento
