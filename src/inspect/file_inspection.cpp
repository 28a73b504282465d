#include "inspect/file_inspection.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "conformance/conformance.h"
#include "conformance/scenario_hint.h"
#include "conformance/scenario_rules.h"
#include "inspect/call_file_summary.h"
#include "inspect/file_aggregates.h"
#include "inspect/input_progress.h"
#include "inspect/recording_sampler.h"
#include "inspect/verdict_json.h"

namespace kolvento {
namespace {

// The size of `path` when it is worth a progress line: a long regular file
// (a pipe's end is unknown), checked for a person who sees standard error on
// a terminal; otherwise 0.
std::uint64_t LongInputSize(const Inspection& inspection, const std::string& path) {
  FileSystem& files = inspection.file_system;
  if (inspection.options.quiet || !files.IdentifyStandardStream(StandardStream::kError).identity.terminal) return 0;
  const IdentifiedFile input =
      path == "-" ? files.IdentifyStandardStream(StandardStream::kInput) : files.Identify(path, Links::kFollow);
  if (!input.status.ok() || input.identity.type != FileType::kRegular || input.identity.size < kLongInput) return 0;
  return input.identity.size;
}

// Everything an entry of one file goes to, besides the outputs.
struct Takers {
  Takers(const Inspection& inspection, const std::string& path, const InputFile& input)
      : sampler(inspection.options.report ? inspection.options.report_recordings : 0) {
    const InspectOptions& options = inspection.options;
    if (options.summary_json || options.report) {
      aggregates.emplace(summary);
      if (const std::optional<std::uint64_t> size = input.Size()) aggregates->ExpectInputBytes(*size);
    }
    if (const scenario::Scenario* scenario = inspection.judging.scenario ? &*inspection.judging.scenario : nullptr) {
      rules.emplace(*scenario, inspection.judging.population_or_null());
      conformance.emplace(*scenario, inspection.judging.population_or_null());
    }
    if (const std::uint64_t size = LongInputSize(inspection, path); size > 0) {
      progress.emplace(inspection.console.err(), size);
    }
  }

  SummaryCollector summary;
  std::optional<FileAggregates> aggregates;
  RecordingSampler sampler;
  std::optional<ScenarioRules> rules;
  std::optional<ConformanceCounter> conformance;
  std::optional<InputProgress> progress;
};

// The loop: every sound entry to everything that takes it, until the file
// ends, breaks a rule, or an entry's results cannot be written (`taken`).
ReadOutcome ReadEntries(const Inspection& inspection, InspectOutputs& outputs, InputFile& input, Takers& takers,
                        Status& taken) {
  RecordExport* record_export = outputs.record_export();
  WavExtraction* extraction = outputs.extraction();
  CallFileReader reader(input, takers.rules ? &*takers.rules : nullptr);
  while (const CallFileEntry* entry = reader.Next()) {
    if (inspection.stopped()) break;
    takers.summary.Add(*entry);
    if (record_export != nullptr && !(taken = record_export->Add(*entry)).ok()) break;
    // The labels only of a recording whose file is whole.
    if (extraction != nullptr &&
        (!(taken = extraction->Add(*entry)).ok() || !(taken = outputs.labels()->Add(*entry)).ok())) {
      break;
    }
    if (takers.aggregates) takers.aggregates->Add(*entry);
    takers.sampler.Add(*entry);
    if (takers.conformance) takers.conformance->Add(*entry);
    if (takers.progress) takers.progress->Reached(entry->offset);
  }
  ReadOutcome outcome = reader.outcome();
  // Results that could not be written end the file as a failed read would:
  // its verdict cannot be told.
  if (!taken.ok()) {
    outcome.end = ReadEnd::kReadFailed;
    outcome.failure = taken;
    --outcome.entries;  // the one that could not be taken
  }
  if (takers.progress) takers.progress->Finish(outcome.end == ReadEnd::kValid && !inspection.stopped());
  return outcome;
}

// The content decides the format; a name that says otherwise is worth a word.
void WarnIfNameDisagrees(Inspection& inspection, const std::string& path, const ReadOutcome& outcome) {
  const std::optional<OutputMode> named = OutputModeNamedBy(path);
  if (!named || !outcome.format_known || *named == outcome.format) return;
  if (outcome.end == ReadEnd::kValid && outcome.entries == 0) {
    inspection.console.Err(
        FormatMessage(Tr("%s: warning: the file is empty, and a file without recordings has at least one record"),
                      path.c_str()) +
        "\n");
    return;
  }
  inspection.console.Err(FormatMessage(Tr("%s: warning: the name says %s, but the content is %s"), path.c_str(),
                                       FormatName(*named).c_str(), FormatName(outcome.format).c_str()) +
                         "\n");
}

// The file's results in the forms asked for: the JSON verdict or summary,
// the report page.
void WriteResults(Inspection& inspection, InspectOutputs& outputs, const std::string& path, const ReadOutcome& outcome,
                  Takers& takers, const ConformanceVerdict* conformance) {
  const InspectOptions& options = inspection.options;
  const JudgingScenario& judging = inspection.judging;
  const ScenarioJudgement judgement{judging.sha256, judging.seed, conformance};
  const ScenarioJudgement* judged = judging.scenario ? &judgement : nullptr;
  if (options.verdict_json) inspection.console.Out(VerdictJson(path, outcome, judged));
  if (options.summary_json) inspection.console.Out(SummaryJson(path, outcome, judged, *takers.aggregates));
  if (!options.report) return;
  const json::Value summary = takers.aggregates->Json(outcome.format);
  ReportInput input;
  input.file = path;
  input.walk = &outcome;
  input.summary = &summary;
  if (judging.scenario) input.scenario_sha256 = judging.sha256;
  input.conformance = conformance;
  input.recordings = takers.sampler.recordings();
  input.program_version = KOLVENTO_INSPECT_VERSION;
  outputs.WriteReport(input);
}

// The verdict in words. False when the results can no longer be written.
bool TellVerdict(Inspection& inspection, InspectOutputs& outputs, const std::string& path, const ReadOutcome& outcome,
                 const SummaryCollector& summary, const ConformanceVerdict* conformance, const Status& taken) {
  const bool quiet = inspection.options.quiet;
  switch (outcome.end) {
    case ReadEnd::kValid:
      if (!quiet) {
        const scenario::Scenario* scenario = inspection.judging.scenario ? &*inspection.judging.scenario : nullptr;
        outputs.Summary(
            FormatMessage(Tr("%s: valid"), path.c_str()) + "\n" +
            DescribeSummary(outcome.format, summary.summary(),
                            scenario != nullptr && scenario->numbers ? ShapesOf(*scenario->numbers) : NumberShapes{}) +
            (conformance != nullptr ? DescribeConformance(*conformance) : std::string()));
      }
      if (conformance != nullptr && conformance->failing) {
        const ConformanceTest& failing = conformance->tests[*conformance->failing];
        inspection.Error(
            path, FormatMessage(Tr("the calls do not conform to the scenario: %s, %s"),
                                ConformanceTestName(failing.id).c_str(), PValueWords(failing.result.p_value).c_str()));
      }
      return true;
    case ReadEnd::kViolation:
      // Of a file whose provenance says how it was made, there is no
      // scenario to suggest.
      inspection.Error(path, inspection.judging.scenario || inspection.options.provenance_path
                                 ? DescribeViolation(*outcome.violation)
                                 : DescribeViolationWithoutScenario(*outcome.violation));
      if (!quiet) {
        const std::string format = outcome.format_known ? FormatName(outcome.format) : Tr("not recognised");
        outputs.Summary(
            FormatMessage(Tr("%s: invalid"), path.c_str()) + "\n  " + FormatMessage(Tr("format: %s"), format.c_str()) +
            "\n  " + FormatMessage(Tr("valid entries before the error: %s"), std::to_string(outcome.entries).c_str()) +
            "\n");
      }
      return true;
    case ReadEnd::kReadFailed:
      if (!taken.ok()) {
        inspection.write_failed = true;
        inspection.Error(path, FormatMessage(Tr("cannot write the results: %s"), taken.message().c_str()));
        return false;
      }
      inspection.Error(path, FormatMessage(Tr("cannot read the file: %s"), outcome.failure.message().c_str()));
      return true;
  }
  return true;
}

}  // namespace

bool InspectFile(Inspection& inspection, InspectOutputs& outputs, const std::string& path) {
  FileSystem& files = inspection.file_system;
  OpenedInput opened = path == "-" ? OpenedInput{files.ReadStandardInput()} : files.OpenForReading(path);
  if (!opened.file) {
    if (opened.status.stopped()) return false;
    inspection.Error(path, FormatMessage(Tr("cannot read the file: %s"), opened.status.message().c_str()));
    if (inspection.options.verdict_json || inspection.options.summary_json) {
      inspection.console.Out(UnreadableVerdictJson(path, opened.status.message()));
    }
    return true;
  }
  if (RecordExport* record_export = outputs.record_export()) record_export->StartFile(path);
  if (WavExtraction* extraction = outputs.extraction()) {
    // Names as wide as this input's entries can need, so that they sort in
    // file order.
    const int places = EntryNumberPlaces(opened.file->Size());
    extraction->SetEntryPlaces(places);
    outputs.labels()->SetEntryPlaces(places);
  }
  Takers takers(inspection, path, *opened.file);
  Status taken = Status::Ok();
  const ReadOutcome outcome = ReadEntries(inspection, outputs, *opened.file, takers, taken);
  if (inspection.stopped()) return false;
  WarnIfNameDisagrees(inspection, path, outcome);
  std::optional<ConformanceVerdict> conformance;
  if (takers.conformance && outcome.end == ReadEnd::kValid) conformance = takers.conformance->Verdict(outcome.format);
  const ConformanceVerdict* verdict = conformance ? &*conformance : nullptr;
  WriteResults(inspection, outputs, path, outcome, takers, verdict);
  return TellVerdict(inspection, outputs, path, outcome, takers.summary, verdict, taken);
}

}  // namespace kolvento
