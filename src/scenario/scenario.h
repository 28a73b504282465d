#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A scenario: the content of the calls as the user asks for it. Every part is
// optional; a part that is absent keeps the default generator's law for its
// fields, draw for draw, so an empty scenario makes exactly the bytes of no
// scenario at all.
namespace kolvento::scenario {

// A local date and time, with no time zone and days of 24 hours.
struct LocalTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  std::int64_t millisecond = 0;  // of the day, 0 to 86399999

  friend auto operator<=>(const LocalTime&, const LocalTime&) = default;
};

enum class TimeStep { kMinute, kSecond, kMillisecond };
enum class TimeOrder { kRandom, kChronological };

// [time]: when the calls happen.
struct TimeLaw {
  LocalTime from;  // inclusive; 1899-12-30 at the earliest
  LocalTime to;    // inclusive; 9999-12-31 at the latest
  TimeStep step = TimeStep::kMinute;
  std::array<double, 24> hours{};    // the weight of each hour of the day
  std::array<double, 7> weekdays{};  // the weight of each day of the week, Monday first
  TimeOrder order = TimeOrder::kRandom;
};

// [kinds]: the weight of kinds 0 to 3.
struct KindLaw {
  std::array<double, 4> weights{};
};

enum class Popularity { kUniform, kZipf };

struct NumberPattern {
  std::string pattern;  // digits, and '#' for any of NumberLaw::digits; 1 to 31 characters
  double weight = 0;    // its share of the calls
};

// [numbers]: the telephone numbers.
struct NumberLaw {
  std::string digits = "0123456789";  // what '#' stands for, each at most once
  std::vector<NumberPattern> patterns;
  std::int64_t population = 0;  // distinct numbers drawn once per run; 0: a fresh number for every call
  Popularity popularity = Popularity::kUniform;
  double zipf_exponent = 1.0;
  std::vector<std::string> include;  // always in the population, at its top ranks, in this order
};

// [codes]: the optional code.
struct CodeLaw {
  double optional = 0;  // the share of calls that carry opt_code4
};

struct Scenario {
  std::optional<std::int64_t> count;   // --count wins
  std::optional<std::uint32_t> seed;   // --seed wins
  std::optional<bool> recordings;      // --recordings / --no-recordings win
  double duplicates = 0;               // the share of calls that repeat the previous call's record
  std::optional<TimeLaw> time;
  std::optional<KindLaw> kinds;
  std::optional<NumberLaw> numbers;
  std::optional<CodeLaw> codes;

  // No part at all: the default generator, byte for byte.
  bool empty() const {
    return !count && !seed && !recordings && duplicates == 0 && !time && !kinds && !numbers && !codes;
  }
};

}  // namespace kolvento::scenario
