#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "callfile/output_mode.h"
#include "damage/damage_options.h"
#include "damage/damage_plan.h"
#include "damage/damage_run.h"
#include "damage/damage_source.h"
#include "platform/console.h"

namespace kolvento {

// An output file to make: its name as the user gives it, the damage done,
// and the plan that does it.
struct PlannedOutput {
  std::string path;
  std::string damage;
  std::unique_ptr<DamagePlan> plan;
};

struct DamageOutputs {
  std::vector<PlannedOutput> files;
  std::string manifest_path;           // FILE.json, or DIR/corpus.jsonl
  std::optional<std::uint64_t> entry;  // of the one rule, given or drawn
};

// What --rule or --all makes of a source of `format` (none: its first record
// is cut, as the pass will say): the files, each with its plan, and the
// manifest's name. Drawing an entry counts the source's entries first.
// Returns kExitSuccess, or the status of a refusal or a failure, told on
// `console`.
int PlanOutputs(const DamageOptions& options, std::optional<OutputMode> format, DamageSource& source, DamageRun& run,
                Console& console, DamageOutputs& planned);

}  // namespace kolvento
