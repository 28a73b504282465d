#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conformance/population_index.h"
#include "conformance/scenario_rules.h"
#include "damage/damage_plan.h"
#include "scenario/scenario.h"

namespace kolvento {

// The damage that breaks a scenario's promises, for a source made under that
// scenario: a time past its span, between its steps or in an hour of weight
// 0, a kind of weight 0, a number of no pattern or with a digit it does not
// use, a call earlier than the one before, a number outside the seed's
// population. What each needs is worked out once, from the scenario alone.
class ScenarioDamage {
 public:
  // `population`: the seed's, when the seed is known.
  ScenarioDamage(const scenario::Scenario& scenario, const PopulationIndex* population);

  // Whether the scenario's promises take the place of this rule of the
  // default law, so that no file can break it.
  bool Replaces(Rule rule) const;
  // Whether the scenario's rule can be broken in a file of `format`.
  bool CanBreak(Rule rule, OutputMode format) const;
  // The entry from which the rule can be broken: a call earlier than the one
  // before it needs one before it.
  static std::uint64_t FirstEntry(Rule rule) { return rule == Rule::kScenarioOrder ? 2 : 1; }

  // The damage that breaks `rule` in this entry, none when this entry cannot
  // carry it (the next may). `previous` is the time of the entry before, in
  // milliseconds since 1899-12-30.
  std::optional<EntryTreatment> Damage(Rule rule, const SourceEntry& entry, std::optional<std::int64_t> previous) const;

  // Where a record of zeros first breaks the promises, as a reader under the
  // scenario finds it.
  Breach ZeroRecordBreach(OutputMode format) const;

  const scenario::Scenario& scenario() const { return scenario_; }

 private:
  const scenario::Scenario& scenario_;
  std::optional<std::int64_t> outside_span_;     // a time just outside the span
  std::optional<std::int64_t> weightless_time_;  // a tick of the span of weight 0
  std::optional<std::int64_t> first_time_;       // the first tick of positive weight
  std::optional<std::string> patternless_number_;
  std::optional<char> unused_digit_;
  std::optional<std::string> outsider_;  // a number of a pattern, outside the population
  ScenarioRules rules_;
};

// Breaks a scenario's rule at entry `entry`, or at the first after it that
// can carry it.
class ScenarioRulePlan final : public DamagePlan {
 public:
  ScenarioRulePlan(const ScenarioDamage& damage, Rule rule, std::uint64_t entry)
      : damage_(damage), rule_(rule), entry_(entry) {}
  EntryTreatment Treat(const SourceEntry& entry) override;

 private:
  const ScenarioDamage& damage_;
  Rule rule_;
  std::uint64_t entry_;
  bool done_ = false;
  std::optional<std::int64_t> previous_;
};

}  // namespace kolvento
