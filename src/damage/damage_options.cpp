/*
 * Turns command-line arguments into a DamageOptions, or into one line saying what is wrong.
 * AddOptions registers each option with a callback that checks its own value and stores it in a
 * GivenOptions; the parser runs those callbacks, and ParseDamageOptions then checks the options
 * against each other, reporting the first conflict it meets. The help text comes from the same
 * registration, so an option added there shows up in both.
 */
#include "damage/damage_options.h"

#include "damage/damage_texts.h"
#include "options/command_line.h"
#include "run/generation_run.h"

namespace kolvento {
namespace {

// What the command line gave, before the checks that look at it as a whole.
struct GivenOptions {
  DamageOptions options;
  std::optional<std::uint32_t> entry_seed;  // to tell a given 0 from none
};

// A reader returns an empty string when it took the value and the error text when it did not. It
// keeps a reference to target, which must outlive the CommandLine.
CommandLine::ValueReader StoreName(const char* option, std::optional<std::string>& target) {
  return [option, &target](std::string_view value) {
    if (value.empty()) return texts::EmptyName(option);
    target = std::string(value);
    return std::string();
  };
}

CommandLine::ValueReader StoreSeed(std::optional<std::uint32_t>& target) {
  return [&target](std::string_view value) {
    // The bounds refuse what would not fit, so the cast below loses nothing.
    const auto seed = ReadDecimal(value, 0, UINT32_MAX);
    if (!seed) return texts::BadSeed(value);
    target = static_cast<std::uint32_t>(*seed);
    return std::string();
  };
}

void AddOptions(CommandLine& line, GivenOptions& given) {
  DamageOptions& options = given.options;
  line.AddValue("--from", Tr("FILE"), Tr(texts::kFromHelp), StoreName("--from", options.from));
  line.AddValue("--seed", "S", Tr(texts::kSeedHelp), StoreSeed(options.seed));
  line.AddValue("-n,--count", "N", Tr(texts::kCountHelp), [&](std::string_view value) {
    const auto count = ReadDecimal(value, kMinCount, kMaxCount);
    if (!count) return texts::BadCount(value);
    options.count = static_cast<int>(*count);
    return std::string();
  });
  line.AddFlag("--recordings", Tr(texts::kRecordingsHelp), [&] { options.recordings = true; });
  line.AddValue("--scenario", Tr("FILE"), Tr(texts::kScenarioHelp), StoreName("--scenario", options.scenario_path));
  line.AddValue("--provenance", Tr("FILE"), Tr(texts::kProvenanceHelp),
                StoreName("--provenance", options.provenance_path));
  line.AddValue("--rule", Tr("RULE"), Tr(texts::kRuleHelp), [&](std::string_view value) {
    options.rule = AnyRuleFromId(value);
    return options.rule ? std::string() : texts::UnknownRule(value);
  });
  line.AddValue("--entry", "K", Tr(texts::kEntryHelp), [&](std::string_view value) {
    options.entry = ReadDecimal(value, 1, UINT64_MAX);
    return options.entry ? std::string() : texts::BadEntry(value);
  });
  line.AddValue("--entry-seed", "S", Tr(texts::kEntrySeedHelp), StoreSeed(given.entry_seed));
  // Errors name the long form, even when the user typed -o.
  line.AddValue("-o,--output", Tr("FILE"), Tr(texts::kOutputHelp), StoreName("--output", options.output));
  line.AddValue("--all", Tr("DIRECTORY"), Tr(texts::kAllHelp), StoreName("--all", options.corpus_directory));
  line.AddFlag("--list-rules", Tr(texts::kListRulesHelp), [&] { options.list_rules = true; });
  line.AddFlag("-h,--help", Tr(texts::kHelpHelp), [&] { options.show_help = true; });
  line.AddFlag("-V,--version", Tr(texts::kVersionHelp), [&] { options.show_version = true; });
}

CommandLineHelp Help() {
  return {.usage = Tr(texts::kUsage), .description = Tr(texts::kDescription), .footer = Tr(texts::kFooter)};
}

ParsedDamageOptions Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

ParsedDamageOptions ParseDamageOptions(std::span<const std::string_view> args) {
  // Declared before the line, whose callbacks hold references into it.
  GivenOptions given;
  CommandLine line(Help());
  AddOptions(line, given);
  if (std::optional<std::string> error = line.Parse(args)) return Fail(std::move(*error));

  DamageOptions& options = given.options;
  // Without --entry-seed the draw uses 0 and so repeats from run to run. The check below asks
  // given instead, so that --entry 2 --entry-seed 0 is still refused.
  options.entry_seed = given.entry_seed.value_or(0);
  // These need no source or rule, so they leave before the checks that ask for one.
  if (options.show_help || options.show_version || options.list_rules) return {options, {}};
  if (!options.rule && !options.corpus_directory) return Fail(Tr(texts::kNothingToDo));
  // From here on exactly one of rule and corpus_directory is set; PlanCorpus dereferences the
  // directory on the strength of it.
  if (options.rule && options.corpus_directory) return Fail(Tr(texts::kRuleAndAll));
  if (options.entry && given.entry_seed) return Fail(Tr(texts::kEntryAndEntrySeed));
  if (options.entry && !options.rule) return Fail(Tr(texts::kEntryWithoutRule));
  if (options.output && !options.rule) return Fail(Tr(texts::kOutputWithoutRule));
  if (options.provenance_path) {
    if (options.scenario_path || options.seed || options.count || options.recordings) {
      return Fail(Tr(texts::kProvenanceAndRun));
    }
    // Its scenario, if it has one, is known once it is read.
    return {options, {}};
  }
  if (options.rule && IsScenarioRule(*options.rule) && !options.scenario_path) {
    return Fail(texts::ScenarioRuleWithoutScenario(RuleId(*options.rule)));
  }
  // Under a scenario the seed of a file's run is what draws its population,
  // and the scenario may give the generated source's seed and count.
  const bool generated = (options.seed && !options.scenario_path) || options.count || options.recordings;
  // For example, --from a.XR6 --seed 7 is refused here, but passes with --scenario added, as the
  // seed alone then no longer counts as a generated source.
  if (options.from && generated) return Fail(Tr(texts::kTwoSources));
  if (options.scenario_path) return {options, {}};
  if (!options.from && !generated) return Fail(Tr(texts::kNoSource));
  // --recordings alone also counts as generated and ends here, since neither seed nor count has
  // been given.
  if (generated && (!options.seed || !options.count)) return Fail(Tr(texts::kSeedWithoutCount));
  return {options, {}};
}

std::string DamageHelpText() {
  GivenOptions unused;
  CommandLine line(Help());
  AddOptions(line, unused);
  return line.Help();
}

}  // namespace kolvento
