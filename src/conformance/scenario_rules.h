#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "callfile/call_file_reader.h"
#include "callfile/content_rules.h"
#include "conformance/population_index.h"
#include "scenario/scenario.h"
#include "synthesis/number_set.h"

namespace kolvento {

// The promises a scenario makes of every call it makes, for the reader of a
// file: [time] its span, step, zero weights and order; [kinds] its kinds of
// weight 0; [numbers] its patterns and digits, and its population: the
// members its seed draws, or without a seed no more distinct numbers than
// it holds. A table the scenario leaves out keeps the default law's
// promises.
class ScenarioRules final : public ContentRules {
 public:
  // `population`: the seed's population, when the seed is known.
  ScenarioRules(const scenario::Scenario& scenario, const PopulationIndex* population);

  bool judges_time() const override { return time_.has_value(); }
  bool judges_numbers() const override { return numbers_.has_value(); }
  std::optional<CallTime> SoundTime(double ole_date) const override;
  TimestampVerdict CheckTime(double ole_date) const override;
  std::optional<RecordFinding> CheckNumber(std::string_view number) const override;
  std::optional<RecordFinding> CheckKind(CallKind kind) const override;
  std::optional<Violation> CheckNext(const Entry& entry) override;

 private:
  struct Time {
    std::int64_t from;  // milliseconds since 1899-12-30 00:00, inclusive
    std::int64_t to;    // inclusive
    scenario::TimeStep step;
    std::int64_t tick;  // milliseconds
    std::array<double, 24> hours;
    std::array<double, 7> weekdays;
    bool chronological;
  };
  struct Numbers {
    std::string digits;
    std::vector<std::string> patterns;  // those of positive weight
    std::int64_t population;
  };

  const PopulationIndex* population_;
  std::optional<Time> time_;
  std::optional<Numbers> numbers_;
  std::optional<std::array<double, 4>> kinds_;
  std::optional<std::int64_t> previous_millisecond_;
  // The distinct numbers so far, without the seed's population: those of
  // digits alone packed (a scenario read from a file makes no other), any
  // other as it is.
  NumberSet distinct_numbers_;
  std::unordered_set<std::string> distinct_other_numbers_;
};

// Milliseconds since 1899-12-30 00:00 of a local time.
std::int64_t MillisecondOf(const scenario::LocalTime& time);
std::int64_t MillisecondOf(const CallTime& time);
// The call's time of a millisecond since 1899-12-30 00:00.
CallTime CallTimeOf(std::int64_t millisecond);

}  // namespace kolvento
