#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A scenario: the content of the calls as the user asks for it. Every part is
// optional; a part that is absent keeps the default generator's law for its
// fields, draw for draw, so an empty scenario makes exactly the bytes of no
// scenario at all. A part that is present but says little takes the defaults
// written here, which are the default generator's law where this model can
// say it (the span of years, the kinds' and the optional code's shares), and
// even weights otherwise.
namespace kolvento::scenario {

// A local date and time, with no time zone and days of 24 hours.
struct LocalTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  std::int64_t millisecond = 0;  // of the day, 0 to 86399999

  // clang-tidy 14 takes the 0 that a defaulted <=> compares with for a null pointer.
  friend auto operator<=>(const LocalTime&, const LocalTime&) = default;  // NOLINT(modernize-use-nullptr)
};

enum class TimeStep { kMinute, kSecond, kMillisecond };
enum class TimeOrder { kRandom, kChronological };

inline constexpr std::int64_t kMillisecondsPerDay = 86400000;

// The length of one tick of `step`: every time a scenario gives is a whole
// number of them since midnight.
constexpr std::int64_t TickMilliseconds(TimeStep step) {
  switch (step) {
    case TimeStep::kMinute:
      return 60000;
    case TimeStep::kSecond:
      return 1000;
    case TimeStep::kMillisecond:
      break;
  }
  return 1;
}

// The last tick of a day, where a bare date as the end of a span reaches:
// 23:59, 23:59:59 or 23:59:59.999.
constexpr std::int64_t LastTickOfDay(TimeStep step) { return kMillisecondsPerDay - TickMilliseconds(step); }

template <std::size_t N>
constexpr std::array<double, N> EvenWeights() {
  std::array<double, N> weights{};
  weights.fill(1);
  return weights;
}

// [time]: when the calls happen. Alone, it spreads the calls evenly over
// every minute of the default generator's years, 2001 to 2010.
struct TimeLaw {
  LocalTime from{2001, 1, 1, 0};                                 // inclusive; 1899-12-30 at the earliest
  LocalTime to{2010, 12, 31, LastTickOfDay(TimeStep::kMinute)};  // inclusive; 9999-12-31 at the latest
  TimeStep step = TimeStep::kMinute;
  std::array<double, 24> hours = EvenWeights<24>();   // the weight of each hour of the day
  std::array<double, 7> weekdays = EvenWeights<7>();  // the weight of each day of the week, Monday first
  TimeOrder order = TimeOrder::kRandom;

  friend bool operator==(const TimeLaw&, const TimeLaw&) = default;
};

// [kinds]: the weight of kinds 0 to 3; the default generator's shares unless
// given.
struct KindLaw {
  std::array<double, 4> weights{61, 20, 4, 15};

  friend bool operator==(const KindLaw&, const KindLaw&) = default;
};

enum class Popularity { kUniform, kZipf };

struct NumberPattern {
  std::string pattern;  // digits, and '#' for any of NumberLaw::digits; 1 to 31 characters
  double weight = 1;    // its share of the calls

  friend bool operator==(const NumberPattern&, const NumberPattern&) = default;
};

// [numbers]: the telephone numbers. There is no default for the patterns:
// the default generator's shapes draw their digits from 0 to 8, which no
// pattern says, so [numbers] names its own.
struct NumberLaw {
  // What '#' stands for, each at most once. Empty only when no pattern has a
  // '#': every number is then one of the patterns as written.
  std::string digits = "0123456789";
  std::vector<NumberPattern> patterns;  // at least one, not all of weight 0
  // Distinct numbers drawn once per run; 0: a fresh number for every call.
  // Never more than the patterns of positive weight can make, each counted
  // alone, and the include numbers that only patterns of weight 0 make.
  std::int64_t population = 0;
  Popularity popularity = Popularity::kUniform;
  double zipf_exponent = 1.0;
  // Always in the population, at its top ranks, in this order; each matches
  // a pattern, none twice, no more of them than the population.
  std::vector<std::string> include;

  friend bool operator==(const NumberLaw&, const NumberLaw&) = default;
};

// [codes]: the optional code; the default generator's share unless given.
struct CodeLaw {
  double optional = 11.0 / 999;  // the share of calls that carry opt_code4

  friend bool operator==(const CodeLaw&, const CodeLaw&) = default;
};

// Whether `pattern` makes `number`: the same length, each '#' one of
// `digits`, every other character itself.
inline bool PatternMakes(std::string_view pattern, std::string_view number, std::string_view digits) {
  if (pattern.size() != number.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool fits = pattern[i] == '#' ? digits.find(number[i]) != std::string_view::npos : pattern[i] == number[i];
    if (!fits) return false;
  }
  return true;
}

struct Scenario {
  std::optional<std::int64_t> count;  // --count wins
  std::optional<std::uint32_t> seed;  // --seed wins
  std::optional<bool> recordings;     // --recordings / --no-recordings win
  double duplicates = 0;              // the share of calls that repeat the previous call's record
  std::optional<TimeLaw> time;
  std::optional<KindLaw> kinds;
  std::optional<NumberLaw> numbers;
  std::optional<CodeLaw> codes;

  // No part at all: the default generator, byte for byte.
  bool empty() const {
    return !count && !seed && !recordings && duplicates == 0 && !time && !kinds && !numbers && !codes;
  }

  friend bool operator==(const Scenario&, const Scenario&) = default;
};

}  // namespace kolvento::scenario
