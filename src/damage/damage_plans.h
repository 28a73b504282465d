#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "damage/damage_plan.h"
#include "damage/scenario_damage.h"
#include "synthesis/random_source.h"

namespace kolvento {

// Breaks `rule` at entry `entry` and leaves every other byte as it was.
class RulePlan final : public DamagePlan {
 public:
  RulePlan(Rule rule, std::uint64_t entry) : rule_(rule), entry_(entry) {}
  EntryTreatment Treat(const SourceEntry& entry) override;
  std::uint64_t EstimatedSize(const SourceSize& source) const override;

 private:
  Rule rule_;
  std::uint64_t entry_;
};

// One file of a corpus: its name, what was done to make it, and the plan
// that does it.
struct CorpusFile {
  std::string name;    // "reserved-byte-not-zero.XA6"
  std::string damage;  // a rule id, a kind of damage met in real life, or a valid file's name
  std::unique_ptr<DamagePlan> plan;
};

struct Corpus {
  std::vector<CorpusFile> files;
  std::vector<Rule> left_out;  // rules that apply to the format but to no entry of this source
};

// The corpus of a source of `entries` entries (at least 1) of `format`: one
// file per rule that applies, each at an entry drawn from `entry_draws`; the
// damage met in real life; and a few valid edge files. The order, the names
// and the draws depend on nothing else. Under a scenario (`scenario`), the
// rules it replaces are left out, its own follow, drawn after the others,
// and the valid files are those it allows.
Corpus CorpusFor(OutputMode format, std::uint64_t entries, RandomSource& entry_draws,
                 const ScenarioDamage* scenario = nullptr);

// An entry that `rule` accepts in a source of `entries` entries, drawn;
// none when it accepts none.
std::optional<std::uint64_t> DrawEntry(Rule rule, std::uint64_t entries, RandomSource& entry_draws);

// About how many bytes the files of `plans` made from a source of `source`
// hold together.
std::uint64_t EstimatedTotalSize(std::span<const DamagePlan* const> plans, const SourceSize& source);

// The plan that breaks `rule`, of the formats or of the scenario, at `entry`.
std::unique_ptr<DamagePlan> PlanFor(Rule rule, std::uint64_t entry, const ScenarioDamage* scenario);

}  // namespace kolvento
