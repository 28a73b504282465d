/*
 * Turns the arguments of kolvento-inspect into InspectOptions or a one-line error, and builds the
 * help text from the same table of options. AddOptions registers the options on a CommandLine with
 * callbacks that write into a GivenOptions; ParseInspectOptions runs the parse, which fills that
 * struct, and then checks the options against each other. A rule about a single value sits in its
 * callback, while a rule that relates options waits until the parse is over, so it does not depend
 * on their order. The first check that fails gives the message.
 */
#include "inspect/inspect_options.h"

#include "l10n/messages.h"
#include "options/command_line.h"

namespace kolvento {
namespace {

// What the command line gave, before the checks that look at it as a whole.
struct GivenOptions {
  InspectOptions options;
  // Kept apart from export_format, which can hold one format: with two flags a conflict is still
  // visible after the parse, and giving the same flag twice is harmless.
  bool csv = false;
  bool json = false;
  // Set when --report-recordings was given. The number alone cannot tell, since a given 5 equals
  // the default.
  bool report_recordings = false;
};

// A file or directory name: any text but an empty one.
CommandLine::ValueReader StoreName(const char* option, std::optional<std::string>& target) {
  // The reader returns an error message, or an empty string when it has stored the value. It holds
  // a reference to target and the bare pointer option, so both must outlive the CommandLine it is
  // registered with; the callers pass string literals and fields of a GivenOptions. A repeated
  // option overwrites the earlier name.
  return [option, &target](std::string_view value) {
    if (value.empty()) return FormatMessage(Tr("an empty name in %s"), option);
    target = std::string(value);
    return std::string();
  };
}

// The callbacks keep references into given, so given must live as long as line may call them.
// Parsing and help both go through this function, which keeps the help in step with what is
// accepted.
void AddOptions(CommandLine& line, GivenOptions& given) {
  InspectOptions& options = given.options;
  // Operands are appended in the order given, so files keeps duplicates and the name "-" as it
  // stands; the count of "-" is checked after the parse.
  line.AddOperands(Tr("FILE"), [&](std::string_view file) { options.files.emplace_back(file); });
  line.AddFlag("--csv", Tr("export the records as CSV (a header row, a row per call)"), [&] { given.csv = true; });
  line.AddFlag("--json", Tr("export as JSON Lines (an object per call)"), [&] { given.json = true; });
  line.AddValue("-o,--output", Tr("FILE"),
                Tr("export to a file instead of the standard output ('-');\n"
                   "the file is made only when everything is valid;\n"
                   "a pipe or a device is written to directly"),
                StoreName("--output", options.output));
  line.AddValue("--extract-wav", Tr("DIRECTORY"),
                Tr("write each recording as a .wav file of its own\n"
                   "(entry number and telephone number in its name), and\n"
                   "beside them manifest.jsonl (text and word times),\n"
                   "alignment.ctm and a Kaldi data directory\n"
                   "(wav.scp, text, utt2spk, spk2utt)"),
                StoreName("--extract-wav", options.wav_directory));
  // May come before --extract-wav on the command line: that the two belong together is checked
  // once all the arguments are read.
  line.AddFlag("--pcm", Tr("the recordings of --extract-wav as 16-bit PCM instead of A-law"),
               [&] { options.pcm = true; });
  line.AddFlag("--absolute-paths",
               Tr("name the recordings of --extract-wav in manifest.jsonl\n"
                  "and wav.scp by absolute paths, not relative to the directory"),
               [&] { options.absolute_paths = true; });
  line.AddValue("--verdict", "json",
                Tr("each file's verdict as a JSON object on the standard output\n"
                   "(valid or not, rule, entry, byte, message) instead of the summary"),
                [&](std::string_view value) {
                  if (value != "json")
                    return FormatMessage(Tr("unknown verdict format '%s': json is allowed"),
                                         std::string(value).c_str());
                  options.verdict_json = true;
                  return std::string();
                });
  line.AddValue("--summary", "json",
                Tr("the verdict and what the file holds (kinds, hours and weekdays, calls\n"
                   "per day, numbers and how they recur, recording durations) as one JSON\n"
                   "object on the standard output; one FILE only"),
                [&](std::string_view value) {
                  if (value != "json")
                    return FormatMessage(Tr("unknown summary format '%s': json is allowed"),
                                         std::string(value).c_str());
                  options.summary_json = true;
                  return std::string();
                });
  line.AddValue("--report", Tr("FILE"),
                Tr("write a page about the file as one self-contained HTML file\n"
                   "(the verdict, charts of what it holds, its first recordings\n"
                   "to see and hear); '-' for the standard output; one FILE only"),
                StoreName("--report", options.report));
  line.AddValue("--report-recordings", "K", Tr("the recordings the report shows, from the first (default 5; 0: none)"),
                [&](std::string_view value) {
                  const auto count = ReadDecimal(value, 0, 1000);
                  // Tests for a missing number, not for zero: "0" is accepted and asks for no
                  // recordings, while "1001" is refused here.
                  if (!count)
                    return FormatMessage(Tr("bad count of recordings '%s': a whole number from 0 to 1000"),
                                         std::string(value).c_str());
                  options.report_recordings = static_cast<std::size_t>(*count);
                  given.report_recordings = true;
                  return std::string();
                });
  line.AddValue("--scenario", Tr("FILE"),
                Tr("check the files against a scenario: its span, step, kinds,\n"
                   "patterns, order and population in place of the default law,\n"
                   "and whether their counts conform to its laws"),
                StoreName("--scenario", options.scenario_path));
  line.AddValue("--seed", "S",
                Tr("the seed the files were made with (else the scenario's):\n"
                   "its population's members are then checked and tested"),
                [&](std::string_view value) {
                  // The upper bound is the largest value of the target type, so the cast below
                  // loses nothing: 4294967295 fits and 4294967296 is refused.
                  const auto seed = ReadDecimal(value, 0, UINT32_MAX);
                  if (!seed)
                    return FormatMessage(Tr("bad seed '%s': a whole number from 0 to 4294967295"),
                                         std::string(value).c_str());
                  options.seed = static_cast<std::uint32_t>(*seed);
                  return std::string();
                });
  line.AddValue("--provenance", Tr("FILE"),
                Tr("the provenance kolvento-cli --provenance wrote of the files: its\n"
                   "scenario and seed in place of --scenario and --seed (its\n"
                   "scenario's text must match its SHA-256)"),
                StoreName("--provenance", options.provenance_path));
  line.AddFlag("-q,--quiet", Tr("no summary; only errors and warnings"), [&] { options.quiet = true; });
  line.AddFlag("-h,--help", Tr("this help"), [&] { options.show_help = true; });
  line.AddFlag("-V,--version", Tr("the program's version"), [&] { options.show_version = true; });
}

CommandLineHelp Help() {
  return {.usage = Tr("kolvento-inspect [OPTIONS] FILE..."),
          .description = Tr("Checks call files, \"Rozmowy.XR6\" (records only) and \"Rozmowy.XA6\"\n"
                            "(records with recordings): tells the format by the content, checks every\n"
                            "byte and prints a summary or the first error (entry, byte, rule).\n"
                            "A FILE of '-' is the standard input.\n"),
          .footer = Tr("Exit status: 0 the files are valid, 1 a file is invalid or unreadable or\n"
                       "the results cannot be written, 2 bad usage (also an --output that is one\n"
                       "of the input files), 128 + the signal's number when stopped (SIGINT 130).\n")};
}

// An absent options is what marks a failure for the caller; the message goes into error.
ParsedInspectOptions Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

// Checks run from the general to the particular. Those after the help and version return may
// assume at least one file, and each optional is dereferenced only after a test that it is set.
ParsedInspectOptions ParseInspectOptions(std::span<const std::string_view> args) {
  GivenOptions given;
  CommandLine line(Help());
  AddOptions(line, given);
  // Errors in single arguments come before the checks below, and before help: "--help --bogus" is
  // an error, not a request for help.
  if (std::optional<std::string> error = line.Parse(args)) return Fail(std::move(*error));

  InspectOptions& options = given.options;
  // Must come before the two assignments below, where --json would otherwise silently win over
  // --csv.
  if (given.csv && given.json) return Fail(Tr("options --csv and --json exclude each other"));
  if (given.csv) options.export_format = ExportFormat::kCsv;
  if (given.json) options.export_format = ExportFormat::kJsonLines;
  // Help and version need no file and skip the remaining checks, so "--help --pcm" is accepted
  // although "--pcm f" is not.
  if (options.show_help || options.show_version) return {options, {}};
  if (options.files.empty()) return Fail(Tr("no file to check was given (see --help)"));
  if (options.output && !options.export_format) return Fail(Tr("option --output needs --csv or --json"));
  if (options.pcm && !options.wav_directory) return Fail(Tr("option --pcm needs --extract-wav"));
  if (options.absolute_paths && !options.wav_directory) return Fail(Tr("option --absolute-paths needs --extract-wav"));
  // Stands before the check that --seed needs --scenario, so "--provenance p --seed 1 f" is told
  // about the exclusion rather than asked for a scenario that would be refused as well.
  if (options.provenance_path && (options.scenario_path || options.seed)) {
    return Fail(Tr("option --provenance gives the scenario and the seed: it excludes --scenario and --seed"));
  }
  // seed is an optional, so a given seed of 0 counts as given.
  if (options.seed && !options.scenario_path) return Fail(Tr("option --seed needs --scenario"));
  if (options.summary_json) {
    if (options.files.size() > 1) return Fail(Tr("option --summary takes only one call file"));
    if (options.verdict_json) return Fail(Tr("options --summary and --verdict do not both fit on the standard output"));
    if (options.export_format && !options.output) {
      return Fail(Tr("the JSON summary and the export do not both fit on the standard output: give --output"));
    }
  }
  // Looks at the flag, not the number: "--report-recordings 5 f" is refused too, although 5 is the
  // default.
  if (given.report_recordings && !options.report) return Fail(Tr("option --report-recordings needs --report"));
  if (options.report) {
    if (options.files.size() > 1) return Fail(Tr("option --report takes only one call file"));
    // An export takes the standard output when it has no --output or when that is "-". So "--csv
    // --report - f" is refused, while "--csv --output o.csv --report - f" passes this check.
    const bool standard_output_taken = options.verdict_json || options.summary_json ||
                                       (options.export_format && (!options.output || *options.output == "-"));
    if (*options.report == "-" && standard_output_taken) {
      return Fail(Tr("the report and another output do not both fit on the standard output: give the report a file"));
    }
  }
  if (options.verdict_json && options.export_format && !options.output) {
    return Fail(Tr("the JSON verdict and the export do not both fit on the standard output: give --output"));
  }
  if (options.wav_directory && options.files.size() > 1) {
    return Fail(Tr("option --extract-wav takes only one call file"));
  }
  int from_standard_input = 0;
  // Each comparison adds 0 or 1: the files "-", "a", "-" give 2 and are refused, since the
  // standard input cannot be read from its start a second time.
  for (const std::string& file : options.files) from_standard_input += file == "-";
  if (from_standard_input > 1) return Fail(Tr("the standard input ('-') can be given only once"));
  return {options, {}};
}

// Registers the options without parsing, so no callback runs here; unused is there to give their
// references something to bind to.
std::string InspectHelpText() {
  GivenOptions unused;
  CommandLine line(Help());
  AddOptions(line, unused);
  return line.Help();
}

}  // namespace kolvento
