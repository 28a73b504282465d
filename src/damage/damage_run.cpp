/*
 * Settles seed, count, format and scenario from the command line merged with a scenario file, or
 * from a provenance. Both ways end in Take when there is a scenario, which fills the gaps and then
 * builds the population and the damage from it. FreshRules draws on that same state, so it gives
 * rules only after a successful Read with a scenario.
 */
#include "damage/damage_run.h"

#include <utility>

#include "damage/damage_texts.h"
#include "platform/program_frame.h"
#include "provenance/provenance.h"
#include "run/generation_run.h"
#include "scenario/run_in_effect.h"
#include "scenario/scenario_file.h"

namespace kolvento {

int DamageRun::Read(FileSystem& file_system, Console& console, const DamageOptions& options) {
  if (options.provenance_path) return ReadProvenance(file_system, console, options);
  scenario::RunAsked asked;
  asked.count = options.count;
  asked.seed = options.seed;
  // Set only when asked for, so that a missing option leaves the choice to the scenario.
  if (options.recordings) asked.recordings = true;
  scenario::MergedRun merged = scenario::MergeScenario(file_system, options.scenario_path, asked);
  if (!merged.run) return console.Refuse(merged.error);
  scenario::RunInEffect& run = *merged.run;
  seed_ = run.seed;
  count_ = options.count;
  recordings_ = options.recordings;
  if (!run.scenario) return kExitSuccess;
  return Take(std::move(*run.scenario), std::move(run.sha256), console, options, run.count, run.recordings);
}

// The run that made the source, from its provenance: the generated source
// is made again as it was (its part too), and a file's is judged by its
// scenario, with its seed.
int DamageRun::ReadProvenance(FileSystem& file_system, Console& console, const DamageOptions& options) {
  from_provenance_ = true;
  provenance::ReadResult read = provenance::ReadProvenanceFile(file_system, *options.provenance_path);
  if (!read.provenance) return console.Refuse(read.error);
  const provenance::Provenance& made = *read.provenance;
  seed_ = made.seed;
  count_ = options.count;
  recordings_ = options.recordings;
  if (!options.from) {
    // Checked before the cast, which could not hold every count in an int.
    if (made.count > kMaxCount) return console.Refuse(texts::BadCount(std::to_string(made.count)));
    count_ = static_cast<int>(made.count);
    recordings_ = made.mode == OutputMode::kWithRecordings;
    part_ = made.part;
  }
  if (!made.scenario) {
    if (options.rule && IsScenarioRule(*options.rule)) {
      return console.Refuse(texts::ScenarioRuleWithoutScenario(RuleId(*options.rule)));
    }
    return kExitSuccess;
  }
  scenario::ScenarioResult parsed =
      scenario::ParseScenario(made.scenario->text, *options.provenance_path + " (scenario.text)");
  if (!parsed.scenario) return console.Refuse(parsed.error);
  // A provenance's mode is the run's, whatever its scenario asked for.
  const std::optional<std::int64_t> count = parsed.scenario->count;
  // For a generated source count_ is already the provenance's, so Take passes over the scenario's
  // count: 2000 in the provenance stays 2000 under a scenario of 3000.
  return Take(std::move(*parsed.scenario), std::move(parsed.sha256), console, options, count, recordings_);
}

int DamageRun::Take(scenario::Scenario scenario, std::string sha256, Console& console, const DamageOptions& options,
                    std::optional<std::int64_t> count, std::optional<bool> recordings) {
  // A seed already set wins: 10 from the provenance stays over the scenario's 9.
  if (!seed_) seed_ = scenario.seed;
  // A source made under the scenario takes its count and format from it too.
  if (!options.from) {
    if (!count_ && count) {
      if (*count > kMaxCount) return console.Refuse(texts::BadCount(std::to_string(*count)));
      count_ = static_cast<int>(*count);
    }
    recordings_ = recordings.value_or(false);
    if (!seed_ || !count_) return console.Refuse(Tr(texts::kScenarioSourceNeedsSeedAndCount));
  }
  scenario_ = std::move(scenario);
  scenario_sha256_ = std::move(sha256);
  // The order matters: population() is null until population_ is filled, and the damage is given
  // what it returns. Without a seed or a population in the scenario, it is given null.
  if (seed_ && scenario_->numbers && scenario_->numbers->population > 0) {
    population_.emplace(*scenario_->numbers, *seed_);
  }
  damage_.emplace(*scenario_, population());
  return kExitSuccess;
}

ContentRules* DamageRun::FreshRules() {
  if (!scenario_) return nullptr;
  // Replaces the rules of the pass before, so nothing they gathered carries over; a pointer
  // returned earlier is no longer valid.
  rules_.emplace(*scenario_, population());
  return &*rules_;
}

}  // namespace kolvento
