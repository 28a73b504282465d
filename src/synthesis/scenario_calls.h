#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "callfile/call_record.h"
#include "scenario/scenario.h"
#include "synthesis/number_law.h"
#include "synthesis/random_source.h"
#include "synthesis/time_sampler.h"
#include "synthesis/weighted_draws.h"

namespace kolvento {

// A scenario made ready to draw calls: its tables computed, and its
// population drawn, once per run. A part the scenario leaves out is drawn as
// the default generator draws it, draw for draw.
class ScenarioLaws {
 public:
  ScenarioLaws(const scenario::Scenario& scenario, std::uint32_t seed);

  // Whether the scenario changes no draw: no law, and no duplicates. Such a
  // run is the default generator's, and is left to it.
  static bool KeepsTheDefault(const scenario::Scenario& scenario);

  // Zeroes the record and fills it with one call. `millisecond` is the
  // call's time when its block drew the times beforehand (chronological
  // order); the time law draws it here otherwise.
  void Synthesize(RandomSource& random, std::optional<std::int64_t> millisecond, CallRecord& record) const;

  const TimeSampler* time() const { return time_ ? &*time_ : nullptr; }
  bool chronological() const { return chronological_; }
  double duplicates() const { return duplicates_; }
  const NumberLaw* numbers() const { return numbers_ ? &*numbers_ : nullptr; }

 private:
  double duplicates_;
  bool chronological_ = false;
  std::optional<WeightedChoice> kinds_;
  std::optional<TimeSampler> time_;
  std::optional<NumberLaw> numbers_;
  std::optional<double> optional_code_;
};

// The calls of a scenario's run in order, from the first call of block
// `first_block` on, in blocks of 10000 as the default generator's, each from
// the same generator the default gives that block. `total_count` is the
// run's count: in chronological order block b takes the quantiles from
// 10000·b / total_count to min(10000·(b+1), total_count) / total_count of
// the time law, so its times depend on the count.
class ScenarioCallSequence {
 public:
  ScenarioCallSequence(const scenario::Scenario& scenario, std::uint32_t seed, std::uint32_t first_block,
                       std::int64_t total_count);

  // Fills `record` with the next call. `record` must hold the call this
  // made last, as it left it (or as the file's encoder left it): a duplicate
  // leaves it as it is.
  void Next(CallRecord& record);

  const ScenarioLaws& laws() const { return laws_; }

 private:
  void StartBlock();

  ScenarioLaws laws_;
  std::uint32_t seed_;
  std::uint32_t block_;
  std::int64_t total_count_;
  std::int64_t calls_in_block_ = 0;
  std::int64_t call_in_block_ = 0;
  Mt19937Source source_;
  std::vector<std::int64_t> times_;  // the block's times, sorted, in chronological order
};

}  // namespace kolvento
