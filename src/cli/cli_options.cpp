/*
 * Turns kolvento-cli's arguments into CliOptions in two stages, refusing bad input with one line
 * of text. ParseOptions binds handlers to a CommandLine through AddOptions, lets it parse, then
 * checks combinations that a single handler cannot see. ApplyScenario runs second, on the options
 * ParseOptions returned: it reads the scenario file, fills in what the command line left open and
 * repeats the seed check that had to wait for the file. ScenarioInEffect describes the merged
 * settings, so it belongs after ApplyScenario. HelpText registers through the same AddOptions,
 * which keeps the help and the parser on one list.
 */
#include "cli/cli_options.h"

#include "cli/cli_texts.h"
#include "options/command_line.h"
#include "scenario/run_in_effect.h"

namespace kolvento::cli {
namespace {

// "K/N" with 1 <= K <= N < 2^32.
std::optional<RunPart> ReadPart(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // N comes first because it bounds K: in "5/4" the 4 is read, then 5 fails the range 1 to 4. A
  // second slash stays in N's text, so "1/2/3" is refused on "2/3".
  const auto count = ReadDecimal(text.substr(slash + 1), 1, UINT32_MAX);
  if (!count) return std::nullopt;
  const auto index = ReadDecimal(text.substr(0, slash), 1, *count);
  if (!index) return std::nullopt;
  return RunPart{static_cast<std::int64_t>(*index), static_cast<std::int64_t>(*count)};
}

// What the options said beyond the settings, for the checks that look at
// several options at once.
struct Given {
  bool directory = false;
  // output_path cannot tell this, since `--output -` leaves it empty.
  bool output = false;
};

// kolvento-cli's options, each storing into `options`.
void AddOptions(CommandLine& line, CliOptions& options, Given& given) {
  // The handlers capture by reference, so `options` and `given` must outlive the parsing. A value
  // handler returns its error text, and an empty string accepts the value.
  RunSettings& settings = options.settings;
  line.AddValue("-n,--count", "N", Tr(texts::kCountHelp), [&](std::string_view value) {
    const auto count = ReadDecimal(value, kMinCount, kMaxCount);
    if (!count) return texts::Fill(texts::kBadCount, std::string(value).c_str(), kMinCount, kMaxCount);
    settings.count = static_cast<int>(*count);
    // Recorded apart from the value, so that a count equal to the default still wins over a
    // scenario's.
    options.count_given = true;
    return std::string();
  });
  line.AddFlag("--recordings", Tr(texts::kRecordingsHelp), [&] {
    settings.mode = OutputMode::kWithRecordings;
    options.mode_given = true;
  });
  line.AddFlag("--no-recordings", Tr(texts::kNoRecordingsHelp), [&] {
    settings.mode = OutputMode::kPlain;
    options.mode_given = true;
  });
  line.AddValue("--dir", Tr("DIRECTORY"), Tr(texts::kDirectoryHelp), [&](std::string_view value) {
    if (value.empty()) return std::string(Tr(texts::kEmptyDirectory));
    settings.directory = std::string(value);
    given.directory = true;
    return std::string();
  });
  line.AddValue("-o,--output", Tr("FILE"), Tr(texts::kOutputHelp), [&](std::string_view value) {
    if (value.empty()) return std::string(Tr(texts::kEmptyOutput));
    // Both fields are written each time, so a later --output fully replaces an earlier one: `-o -
    // -o x` ends with false and "x".
    settings.to_standard_output = value == "-";
    settings.output_path = value == "-" ? std::string() : std::string(value);
    given.output = true;
    return std::string();
  });
  line.AddValue("--seed", "S", Tr(texts::kSeedHelp), [&](std::string_view value) {
    const auto seed = ReadDecimal(value, 0, UINT32_MAX);
    if (!seed) return texts::Fill(texts::kBadSeed, std::string(value).c_str());
    settings.seed = static_cast<std::uint32_t>(*seed);
    return std::string();
  });
  line.AddValue("--part", "K/N", Tr(texts::kPartHelp), [&](std::string_view value) {
    settings.part = ReadPart(value);
    if (!settings.part) return texts::Fill(texts::kBadPart, std::string(value).c_str());
    return std::string();
  });
  line.AddValue("--scenario", Tr("FILE"), Tr(texts::kScenarioHelp), [&](std::string_view value) {
    if (value.empty()) return std::string(Tr(texts::kEmptyScenario));
    options.scenario_path = std::string(value);
    return std::string();
  });
  line.AddValue("--provenance", Tr("FILE"), Tr(texts::kProvenanceHelp), [&](std::string_view value) {
    if (value.empty()) return std::string(Tr(texts::kEmptyProvenance));
    settings.provenance_path = std::string(value);
    return std::string();
  });
  line.AddFlag("--print-scenario", Tr(texts::kPrintScenarioHelp), [&] { options.print_scenario = true; });
  line.AddFlag("-q,--quiet", Tr(texts::kQuietHelp), [&] { options.quiet = true; });
  line.AddFlag("-h,--help", Tr(texts::kHelpHelp), [&] { options.show_help = true; });
  line.AddFlag("-V,--version", Tr(texts::kVersionHelp), [&] { options.show_version = true; });
}

CommandLineHelp Help() {
  return {.usage = Tr(texts::kUsage), .description = Tr(texts::kDescription), .footer = Tr(texts::kFooter)};
}

}  // namespace

ParsedOptions ParseOptions(std::span<const std::string_view> args) {
  CliOptions options;
  Given given;
  CommandLine line(Help());
  AddOptions(line, options, given);
  if (std::optional<std::string> error = line.Parse(args)) return {std::nullopt, std::move(*error)};
  // A scenario may give the seed: asked again once it is read.
  if (options.settings.part && !options.settings.seed && options.scenario_path.empty()) {
    return {std::nullopt, Tr(texts::kPartWithoutSeed)};
  }
  if (given.output && given.directory) return {std::nullopt, Tr(texts::kOutputAndDirectory)};
  // output_path is empty for standard output or without --output, so the first test keeps two
  // empty paths from counting as the same file.
  if (!options.settings.provenance_path.empty() && options.settings.provenance_path == options.settings.output_path) {
    return {std::nullopt, Tr(texts::kProvenanceIsTheOutput)};
  }
  return {options, {}};
}

std::optional<std::string> ApplyScenario(CliOptions& options, FileSystem& file_system) {
  if (options.scenario_path.empty()) return std::nullopt;
  RunSettings& settings = options.settings;
  scenario::RunAsked asked;
  // Left unset unless given: passing the default count as asked would override the scenario's own.
  if (options.count_given) asked.count = settings.count;
  asked.seed = settings.seed;
  if (options.mode_given) asked.recordings = settings.mode == OutputMode::kWithRecordings;
  scenario::MergedRun merged = scenario::MergeScenario(file_system, options.scenario_path, asked);
  if (!merged.run) return std::move(merged.error);
  scenario::RunInEffect& run = *merged.run;
  // The scenario's count is within the terminal front end's range.
  if (run.count) settings.count = static_cast<int>(*run.count);
  // Needs no check, as the count does: the seed is itself optional, and `asked` already carried
  // the command line's.
  settings.seed = run.seed;
  if (run.recordings) settings.mode = *run.recordings ? OutputMode::kWithRecordings : OutputMode::kPlain;
  settings.scenario = std::move(run.scenario);
  settings.scenario_sha256 = std::move(run.sha256);
  settings.scenario_text = std::move(run.text);
  // The check ParseOptions put off because a scenario was named.
  if (settings.part && !settings.seed) return std::string(Tr(texts::kPartWithoutSeed));
  return std::nullopt;
}

scenario::Scenario ScenarioInEffect(const CliOptions& options) {
  scenario::Scenario in_effect = options.settings.scenario.value_or(scenario::Scenario{});
  in_effect.count = options.settings.count;
  in_effect.seed = options.settings.seed;
  in_effect.recordings = options.settings.mode == OutputMode::kWithRecordings;
  return in_effect;
}

std::string HelpText() {
  // Only bound to the handlers, which never run here because nothing is parsed.
  CliOptions unused;
  Given given;
  CommandLine line(Help());
  AddOptions(line, unused, given);
  return line.Help();
}

}  // namespace kolvento::cli
