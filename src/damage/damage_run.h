#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "conformance/population_index.h"
#include "conformance/scenario_rules.h"
#include "damage/damage_options.h"
#include "damage/scenario_damage.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "scenario/scenario.h"
#include "synthesis/run_part.h"

namespace kolvento {

// The run the damage tool's source comes from: the command line merged with
// its scenario (the one merge of every tool), and for a source made under a
// scenario, the scenario's population, rules and ways to break them.
class DamageRun {
 public:
  DamageRun() = default;
  DamageRun(const DamageRun&) = delete;
  DamageRun& operator=(const DamageRun&) = delete;

  // Reads the scenario, checked before anything is written, and with it the
  // generated source's seed, count and format where it gives them. Returns
  // kExitSuccess, or the usage error told on `console`.
  int Read(FileSystem& file_system, Console& console, const DamageOptions& options);

  const std::optional<std::uint32_t>& seed() const { return seed_; }  // of the generated source, or of the file's run
  const std::optional<int>& count() const { return count_; }
  const std::optional<RunPart>& part() const { return part_; }  // of a generated source, from its provenance
  bool recordings() const { return recordings_; }
  const scenario::Scenario* scenario() const { return scenario_ ? &*scenario_ : nullptr; }
  const std::string& scenario_sha256() const { return scenario_sha256_; }
  const ScenarioDamage* damage() const { return damage_ ? &*damage_ : nullptr; }
  // The scenario's rules for one pass over the source; none without one.
  ContentRules* FreshRules();
  // Whether the source's run is known (a scenario or a provenance), so that
  // a broken rule is told without a hint at --scenario.
  bool run_known() const { return scenario_ || from_provenance_; }

 private:
  int ReadProvenance(FileSystem& file_system, Console& console, const DamageOptions& options);
  // Takes the scenario the source follows, and fills in from it what is left.
  int Take(scenario::Scenario scenario, std::string sha256, Console& console, const DamageOptions& options,
           std::optional<std::int64_t> count, std::optional<bool> recordings);

  const PopulationIndex* population() const { return population_ ? &*population_ : nullptr; }

  std::optional<std::uint32_t> seed_;
  std::optional<int> count_;
  std::optional<RunPart> part_;
  bool recordings_ = false;
  bool from_provenance_ = false;
  std::optional<scenario::Scenario> scenario_;
  std::string scenario_sha256_;
  std::optional<PopulationIndex> population_;
  std::optional<ScenarioDamage> damage_;
  std::optional<ScenarioRules> rules_;
};

}  // namespace kolvento
