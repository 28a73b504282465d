/*
 * Decides which files a run makes and which plan makes each, without writing any of them.
 * PlanOutputs takes the single-rule or the corpus path; where an entry has to be drawn, the
 * source's entries are counted first, because the draw needs their number. A refusal is told on
 * the console and returned as an exit status, and the list of files is filled in only after the
 * checks that can refuse.
 */
#include "damage/damage_planning.h"

#include "damage/damage_plans.h"
#include "damage/damage_texts.h"
#include "damage/rule_damage.h"
#include "platform/path_names.h"
#include "platform/program_frame.h"
#include "synthesis/random_source.h"

namespace kolvento {
namespace {

constexpr const char* kCorpusManifestName = "corpus.jsonl";
// Goes after the whole name: a.XR6 gets a.XR6.json.
constexpr const char* kManifestSuffix = ".json";

int PlanOneFile(const DamageOptions& options, std::optional<OutputMode> format, DamageSource& source, DamageRun& run,
                Console& console, DamageOutputs& planned) {
  const Rule rule = *options.rule;
  const std::string_view id = RuleId(rule);
  const ScenarioDamage* scenario = run.damage();
  if (IsScenarioRule(rule)) {
    if (format && !scenario->CanBreak(rule, *format)) return console.Refuse(texts::RuleNotUnderScenario(id));
  } else if (scenario && scenario->Replaces(rule)) {
    return console.Refuse(texts::RuleNotUnderScenario(id));
  }
  // A scenario rule covers both formats here, since CanBreak has already judged a known format
  // above; only its first entry still matters.
  const RuleReach reach =
      IsScenarioRule(rule) ? RuleReach{true, true, ScenarioDamage::FirstEntry(rule)} : ReachOf(rule);
  if (format && !reach.Covers(*format)) {
    return console.Refuse(texts::RuleNotForFormat(id, *format == OutputMode::kPlain));
  }
  std::optional<std::uint64_t> entry = options.entry;
  if (entry && *entry < reach.first_entry) return console.Refuse(texts::RuleNotAtEntry(id, *entry, reach.first_entry));
  if (!entry) {
    bool refused = false;
    const std::optional<std::uint64_t> entries = source.CountEntries(run.FreshRules(), refused);
    if (!entries) return refused ? kExitUsage : kExitFailure;
    Mt19937Source draws(options.entry_seed);
    // None when the source is too short: a rule that starts at entry 2 finds no place in a source
    // of one entry.
    entry = DrawEntry(rule, *entries, draws);
    if (!entry) return console.Refuse(texts::NoEntryForRule(id, *entries));
  }
  const std::string path =
      options.output.value_or(std::string(id) + std::string(OutputFileExtension(format.value_or(OutputMode::kPlain))));
  planned.files.push_back({path, std::string(id), PlanFor(rule, *entry, scenario)});
  planned.manifest_path = path + kManifestSuffix;
  planned.entry = entry;
  return kExitSuccess;
}

int PlanCorpus(const DamageOptions& options, std::optional<OutputMode> format, DamageSource& source, DamageRun& run,
               Console& console, DamageOutputs& planned) {
  bool refused = false;
  const std::optional<std::uint64_t> entries = source.CountEntries(run.FreshRules(), refused);
  if (!entries) return refused ? kExitUsage : kExitFailure;
  if (!format) return kExitSuccess;  // the pass reports the cut first record
  // With no last entry, the cut plans would have nothing to cut.
  if (*entries == 0) return console.Refuse(Tr(texts::kEmptySourceForCorpus));
  // One sequence serves the rules in turn, so their order, and not only the seed, decides which
  // entry each gets.
  Mt19937Source draws(options.entry_seed);
  Corpus corpus = CorpusFor(*format, *entries, draws, run.damage());
  for (const Rule rule : corpus.left_out) {
    // CorpusFor leaves out scenario rules only when there is a scenario, so damage() is not null
    // after the first test. Any other omission means too few entries.
    const bool by_scenario = IsScenarioRule(rule) && !run.damage()->CanBreak(rule, *format);
    console.Err((by_scenario ? texts::RuleLeftOutByScenario(RuleId(rule)) : texts::RuleLeftOut(RuleId(rule))) + "\n");
  }
  const std::string& directory = *options.corpus_directory;
  for (CorpusFile& file : corpus.files) {
    planned.files.push_back({PathInDirectory(directory, file.name), std::move(file.damage), std::move(file.plan)});
  }
  planned.manifest_path = PathInDirectory(directory, kCorpusManifestName);
  return kExitSuccess;
}

}  // namespace

int PlanOutputs(const DamageOptions& options, std::optional<OutputMode> format, DamageSource& source, DamageRun& run,
                Console& console, DamageOutputs& planned) {
  return options.rule ? PlanOneFile(options, format, source, run, console, planned)
                      : PlanCorpus(options, format, source, run, console, planned);
}

}  // namespace kolvento
