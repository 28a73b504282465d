#include "damage/damage_run.h"

#include <utility>

#include "damage/damage_texts.h"
#include "platform/program_frame.h"
#include "run/generation_run.h"
#include "scenario/run_in_effect.h"

namespace kolvento {

int DamageRun::Read(FileSystem& file_system, Console& console, const DamageOptions& options) {
  scenario::RunAsked asked;
  asked.count = options.count;
  asked.seed = options.seed;
  if (options.recordings) asked.recordings = true;
  scenario::MergedRun merged = scenario::MergeScenario(file_system, options.scenario_path, asked);
  if (!merged.run) return console.Refuse(merged.error);
  scenario::RunInEffect& run = *merged.run;
  seed_ = run.seed;
  count_ = options.count;
  recordings_ = options.recordings;
  if (!run.scenario) return kExitSuccess;
  // A source made under the scenario takes its count and format from it too.
  if (!options.from) {
    if (!count_ && run.count) {
      if (*run.count > kMaxCount) return console.Refuse(texts::BadCount(std::to_string(*run.count)));
      count_ = static_cast<int>(*run.count);
    }
    recordings_ = run.recordings.value_or(false);
    if (!seed_ || !count_) return console.Refuse(Tr(texts::kScenarioSourceNeedsSeedAndCount));
  }
  scenario_ = std::move(run.scenario);
  scenario_sha256_ = std::move(run.sha256);
  if (seed_ && scenario_->numbers && scenario_->numbers->population > 0) {
    population_.emplace(*scenario_->numbers, *seed_);
  }
  damage_.emplace(*scenario_, population());
  return kExitSuccess;
}

ContentRules* DamageRun::FreshRules() {
  if (!scenario_) return nullptr;
  rules_.emplace(*scenario_, population());
  return &*rules_;
}

}  // namespace kolvento
