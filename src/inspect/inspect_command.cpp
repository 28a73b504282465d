#include "inspect/inspect_command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "callfile/call_file_reader.h"
#include "conformance/conformance.h"
#include "conformance/scenario_rules.h"
#include "inspect/call_file_summary.h"
#include "inspect/input_progress.h"
#include "inspect/record_export.h"
#include "inspect/recording_sampler.h"
#include "inspect/report_page.h"
#include "inspect/speech_label_files.h"
#include "inspect/verdict_json.h"
#include "inspect/wav_extraction.h"
#include "l10n/messages.h"
#include "platform/directory_replacement.h"
#include "platform/input_files.h"
#include "platform/output_policy.h"
#include "platform/standard_streams.h"
#include "platform/stream_output.h"
#include "scenario/scenario_file.h"

namespace kolvento {
namespace {

class Inspection {
 public:
  Inspection(const InspectOptions& options, FileSystem& file_system, const std::function<int()>& stop_signal)
      : options_(options),
        file_system_(file_system),
        stop_signal_(stop_signal),
        standard_output_(StandardStreamOutput(file_system, StandardStream::kOutput)),
        standard_error_(StandardStreamOutput(file_system, StandardStream::kError)) {}

  int Run() {
    const int status = RunSteps();
    if (lost_output_.ok()) return status;
    Print(*standard_error_,
          "kolvento-inspect: " + FormatMessage(Tr("cannot write the results: %s"), lost_output_.message().c_str()) +
              "\n");
    return status == kInspectValid ? kInspectInvalid : status;
  }

 private:
  int RunSteps() {
    if (options_.show_help) {
      Print(*standard_output_, InspectHelpText());
      return kInspectValid;
    }
    if (options_.show_version) {
      Print(*standard_output_, "kolvento-inspect " KOLVENTO_INSPECT_VERSION "\n");
      return kInspectValid;
    }
    // Call files are bytes no one types: on a terminal the inspector would
    // only wait, and Ctrl-D would then pass for an empty, valid input.
    if (std::ranges::find(options_.files, "-") != options_.files.end() &&
        file_system_.IdentifyStandardStream(StandardStream::kInput).identity.terminal) {
      return Refuse(Tr("the standard input is a terminal: - needs a pipe or a redirection from a file"));
    }
    // Before anything is opened for writing: no output may be an input.
    ForgetInputs();
    for (const std::string& path : options_.files) DeclareInput(file_system_, path);
    if (options_.scenario_path) DeclareInput(file_system_, *options_.scenario_path);
    if (const auto refused = StandardOutputIsAnInput(file_system_)) return Refuse(refused->message());
    if (const int read = ReadScenario(); read != kInspectValid) return read;
    if (const int prepared = PrepareExport(); prepared != kInspectValid) return prepared;
    if (const int prepared = PrepareExtraction(); prepared != kInspectValid) return prepared;
    if (const int prepared = PrepareReport(); prepared != kInspectValid) return prepared;
    if (&summary_out() == standard_error_.get()) DeclareStandardOutputData();

    for (const std::string& path : options_.files) {
      if (!InspectFile(path)) break;  // stopped, or the results cannot be written: no point going on
    }
    if (const int signal = stop_signal_(); signal != 0) return Stop(signal);
    FinishExport();
    FinishReport();
    FinishLabels();
    PublishExtraction();
    if (extraction_ && !options_.quiet) {
      Print(summary_out(),
            FormatMessage(Tr("recordings extracted: %s, into %s"), std::to_string(extraction_->files_written()).c_str(),
                          options_.wav_directory->c_str()) +
                "\n");
    }
    return all_valid_ ? kInspectValid : kInspectInvalid;
  }

  // Nothing half done is left: the export file, the label files and the
  // recording under way are removed; the recordings already whole stay.
  int Stop(int signal) {
    if (export_destination_.file) export_destination_.file->Discard();
    if (report_destination_.file) report_destination_.file->Discard();
    if (labels_) labels_->Discard();
    extraction_.reset();
    if (extraction_directory_) extraction_directory_->Discard();
    Print(*standard_error_, std::string("kolvento-inspect: ") + Tr("stopped") + "\n");
    return 128 + signal;
  }

  // A failed write to standard output is remembered, to be told at the end;
  // standard error that cannot be written cannot be told about anything.
  void Print(OutputFile& out, std::string_view text) {
    const Status written = out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!written.ok() && &out == standard_output_.get() && lost_output_.ok()) lost_output_ = written;
  }

  // With the export or the verdicts on standard output, the summaries keep
  // out of their way.
  OutputFile& summary_out() {
    const bool standard_output_taken = (export_ && export_destination_.is_standard_output) || options_.verdict_json ||
                                       options_.summary_json || report_destination_.is_standard_output;
    return standard_output_taken ? *standard_error_ : *standard_output_;
  }

  void Error(std::string_view path, std::string_view what) {
    Print(*standard_error_,
          FormatMessage(Tr("%s: error: %s"), std::string(path).c_str(), std::string(what).c_str()) + "\n");
    all_valid_ = false;
  }

  int Refuse(const std::string& message) {
    Print(*standard_error_, "kolvento-inspect: " + message + "\n");
    return kInspectUsage;
  }

  // The scenario is read whole and checked before anything is written.
  int ReadScenario() {
    if (!options_.scenario_path) return kInspectValid;
    scenario::ScenarioResult read = scenario::ReadScenarioFile(file_system_, *options_.scenario_path);
    if (!read.scenario) return Refuse(read.error);
    scenario_ = std::move(read.scenario);
    scenario_sha256_ = std::move(read.sha256);
    seed_ = options_.seed ? options_.seed : scenario_->seed;
    if (seed_ && scenario_->numbers && scenario_->numbers->population > 0) {
      population_.emplace(*scenario_->numbers, *seed_);
    }
    return kInspectValid;
  }

  const PopulationIndex* population() const { return population_ ? &*population_ : nullptr; }

  int PrepareExport() {
    if (!options_.export_format) return kInspectValid;
    if (options_.output && *options_.output != "-") {
      if (const int opened =
              OpenNamedOutput(*options_.output, Tr("cannot create the export file: %s"), export_destination_);
          opened != kInspectValid) {
        return opened;
      }
    } else {
      export_destination_.is_standard_output = true;
    }
    export_ = std::make_unique<RecordExport>(*options_.export_format,
                                             export_destination_.file ? *export_destination_.file : *standard_output_);
    return kInspectValid;
  }

  // The page is made whole once the file has been read, and takes its name
  // then, also for an invalid file: its verdict is what the page is about.
  int PrepareReport() {
    if (!options_.report) return kInspectValid;
    if (*options_.report == "-") {
      report_destination_.is_standard_output = true;
      return kInspectValid;
    }
    return OpenNamedOutput(*options_.report, Tr("cannot create the report: %s"), report_destination_);
  }

  // An output named on the command line, opened before any input is read:
  // a name this program does not write is refused (exit 2), one it cannot
  // create is an error in the words of `cannot` (one %s for the reason).
  int OpenNamedOutput(const std::string& name, const char* cannot, OpenedOutput& destination) {
    destination = OpenOutput(file_system_, name, OutputContent::kText);
    if (destination.refused) return Refuse(destination.status.message());
    if (!destination.file) {
      Error(name, FormatMessage(cannot, destination.status.message().c_str()));
      return kInspectInvalid;
    }
    return kInspectValid;
  }

  void WriteReport(const std::string& path, const ReadOutcome& outcome, FileAggregates& aggregates,
                   const ConformanceVerdict* conformance, const RecordingSampler& sampler) {
    const json::Value summary = aggregates.Json(outcome.format);
    ReportInput input;
    input.file = path;
    input.walk = &outcome;
    input.summary = &summary;
    if (scenario_) input.scenario_sha256 = scenario_sha256_;
    input.conformance = conformance;
    input.recordings = sampler.recordings();
    input.program_version = KOLVENTO_INSPECT_VERSION;
    // In pieces, through the output's gathered writes: the page is never
    // held whole. The first failure is kept; the pieces after it go nowhere.
    OutputFile& out = report_destination_.is_standard_output ? *standard_output_ : *report_destination_.file;
    WriteReportPage(input, [&](std::string_view piece) {
      if (!report_failure_.ok()) return;
      report_failure_ = out.Write(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
    });
    if (report_destination_.is_standard_output) {
      if (!report_failure_.ok() && lost_output_.ok()) lost_output_ = report_failure_;
      return;
    }
    report_written_ = true;
  }

  void FinishReport() {
    OutputFile* file = report_destination_.file.get();
    if (file == nullptr) return;
    if (report_written_) {
      Status closed = report_failure_;
      if (closed.ok()) closed = file->Close();
      if (closed.ok()) return;
      Error(*options_.report, FormatMessage(Tr("cannot write the report: %s"), closed.message().c_str()));
    }
    file->Discard();
    Print(*standard_error_, FormatMessage(Tr("%s: the report was not written"), options_.report->c_str()) + "\n");
  }

  // The recordings and their labels are extracted into a directory built
  // whole beside the one asked for, which takes its place at the end: an
  // extraction never mixes with an earlier one, and always agrees with its
  // manifest.
  int PrepareExtraction() {
    if (!options_.wav_directory) return kInspectValid;
    // The absolute paths name the directory where it will be, not where it
    // is built.
    std::string audio_directory;
    if (options_.absolute_paths) {
      std::error_code error;
      std::filesystem::path absolute = std::filesystem::absolute(*options_.wav_directory, error);
      if (error) {
        Error(*options_.wav_directory,
              FormatMessage(Tr("cannot create the directory of recordings: %s"), error.message().c_str()));
        return kInspectInvalid;
      }
      absolute = absolute.lexically_normal();
      if (!absolute.has_filename()) absolute = absolute.parent_path();  // "wav/" names "wav"
      audio_directory = absolute.string() + '/';
      // wav.scp, text and the rest hold one recording a line.
      if (audio_directory.find_first_of("\n\r") != std::string::npos) {
        return Refuse(FormatMessage(Tr("%s: the directory's absolute path holds a line break, which wav.scp, one "
                                       "path a line, cannot hold; leave out --absolute-paths"),
                                    options_.wav_directory->c_str()));
      }
    }
    EarlierOutput earlier{std::string(kManifestName), "audio_filepath", {std::string(kAlignmentName)}};
    for (const std::string_view name : kKaldiDataNames) earlier.other_names.emplace_back(name);
    CreatedDirectory created = CreateDirectoryReplacement(file_system_, *options_.wav_directory, earlier);
    if (created.refused) return Refuse(created.status.message());
    if (!created.directory) {
      Error(*options_.wav_directory,
            FormatMessage(Tr("cannot create the directory of recordings: %s"), created.status.message().c_str()));
      return kInspectInvalid;
    }
    extraction_directory_ = std::move(created.directory);
    const std::string& directory = extraction_directory_->path();
    extraction_ = std::make_unique<WavExtraction>(file_system_, directory,
                                                  options_.pcm ? WavEncoding::kPcm16 : WavEncoding::kALaw);
    labels_ = std::make_unique<SpeechLabelFiles>(file_system_, directory, std::move(audio_directory));
    if (Status started = labels_->Start(); !started.ok()) {
      Error(*options_.wav_directory, FormatMessage(Tr("cannot create the label files: %s"), started.message().c_str()));
      return kInspectInvalid;
    }
    return kInspectValid;
  }

  // The directory takes its name with the recordings extracted whole and
  // their labels; without the labels it would not be a corpus, and goes.
  void PublishExtraction() {
    if (!extraction_directory_) return;
    if (!labels_finished_) {
      extraction_directory_->Discard();
      return;
    }
    if (Status published = extraction_directory_->Publish(); !published.ok()) {
      Error(*options_.wav_directory,
            FormatMessage(Tr("cannot create the directory of recordings: %s"), published.message().c_str()));
    }
  }

  // The labels of the recordings extracted whole, also when a broken or
  // unreadable file stopped the extraction part way. A failed write is no
  // fault of the input: what was extracted before it is no corpus of it, and
  // the directory keeps what it held.
  void FinishLabels() {
    if (!labels_) return;
    if (write_failed_) {
      Print(*standard_error_,
            FormatMessage(Tr("%s: the recordings were not extracted"), options_.wav_directory->c_str()) + "\n");
      return;
    }
    labels_finished_ = true;
    if (Status finished = labels_->Finish(); !finished.ok()) {
      labels_finished_ = false;
      Error(*options_.wav_directory, FormatMessage(Tr("cannot write the label files: %s"), finished.message().c_str()));
    }
  }

  // False when the results can no longer be written.
  bool InspectFile(const std::string& path) {
    OpenedInput opened =
        path == "-" ? OpenedInput{file_system_.ReadStandardInput()} : file_system_.OpenForReading(path);
    if (!opened.file) {
      if (opened.status.stopped()) return false;
      Error(path, FormatMessage(Tr("cannot read the file: %s"), opened.status.message().c_str()));
      if (options_.verdict_json || options_.summary_json) {
        Print(*standard_output_, UnreadableVerdictJson(path, opened.status.message()));
      }
      return true;
    }
    SummaryCollector summary;
    if (export_) export_->StartFile(path);
    if (extraction_) {
      // Names as wide as this input's entries can need, so that they sort in
      // file order.
      const int places = EntryNumberPlaces(opened.file->Size());
      extraction_->SetEntryPlaces(places);
      labels_->SetEntryPlaces(places);
    }
    std::optional<FileAggregates> aggregates;
    if (options_.summary_json || options_.report) {
      aggregates.emplace(summary);
      if (const std::optional<std::uint64_t> size = opened.file->Size()) aggregates->ExpectInputBytes(*size);
    }
    RecordingSampler sampler(options_.report ? options_.report_recordings : 0);
    std::optional<ScenarioRules> rules;
    std::optional<ConformanceCounter> conformance_counter;
    if (scenario_) {
      rules.emplace(*scenario_, population());
      conformance_counter.emplace(*scenario_, population());
    }
    std::optional<InputProgress> progress;
    if (const std::uint64_t size = LongInputSize(path); size > 0) progress.emplace(*standard_error_, size);

    CallFileReader reader(*opened.file, rules ? &*rules : nullptr);
    Status taken = Status::Ok();  // not ok once an entry's results could not be written
    while (const CallFileEntry* entry = reader.Next()) {
      if (stop_signal_() != 0) break;
      summary.Add(*entry);
      if (export_ && !(taken = export_->Add(*entry)).ok()) break;
      // The labels only of a recording whose file is whole.
      if (extraction_ && (!(taken = extraction_->Add(*entry)).ok() || !(taken = labels_->Add(*entry)).ok())) break;
      if (aggregates) aggregates->Add(*entry);
      sampler.Add(*entry);
      if (conformance_counter) conformance_counter->Add(*entry);
      if (progress) progress->Reached(entry->offset);
    }
    ReadOutcome outcome = reader.outcome();
    // Results that could not be written end the file as a failed read would:
    // its verdict cannot be told.
    if (!taken.ok()) {
      outcome.end = ReadEnd::kReadFailed;
      outcome.failure = taken;
      --outcome.entries;  // the one that could not be taken
    }
    if (progress) progress->Finish(outcome.end == ReadEnd::kValid && stop_signal_() == 0);
    if (stop_signal_() != 0) return false;
    WarnIfNameDisagrees(path, outcome);
    std::optional<ConformanceVerdict> conformance;
    if (conformance_counter && outcome.end == ReadEnd::kValid) {
      conformance = conformance_counter->Verdict(outcome.format);
    }
    const ScenarioJudgement judgement{scenario_sha256_, seed_, conformance ? &*conformance : nullptr};
    if (options_.verdict_json) Print(*standard_output_, VerdictJson(path, outcome, scenario_ ? &judgement : nullptr));
    if (options_.summary_json) {
      Print(*standard_output_, SummaryJson(path, outcome, scenario_ ? &judgement : nullptr, *aggregates));
    }
    if (options_.report) WriteReport(path, outcome, *aggregates, conformance ? &*conformance : nullptr, sampler);
    switch (outcome.end) {
      case ReadEnd::kValid:
        if (!options_.quiet) {
          Print(summary_out(), FormatMessage(Tr("%s: valid"), path.c_str()) + "\n" +
                                   DescribeSummary(outcome.format, summary.summary()) +
                                   (conformance ? DescribeConformance(*conformance) : std::string()));
        }
        if (conformance && conformance->failing) {
          const ConformanceTest& failing = conformance->tests[*conformance->failing];
          Error(path, FormatMessage(Tr("the calls do not conform to the scenario: %s, p = %.3g"),
                                    ConformanceTestName(failing.id).c_str(), failing.result.p_value));
        }
        return true;
      case ReadEnd::kViolation:
        Error(path, DescribeViolation(*outcome.violation));
        if (!options_.quiet) {
          const std::string format = outcome.format_known ? FormatName(outcome.format) : Tr("not recognised");
          Print(summary_out(),
                FormatMessage(Tr("%s: invalid"), path.c_str()) + "\n  " +
                    FormatMessage(Tr("format: %s"), format.c_str()) + "\n  " +
                    FormatMessage(Tr("valid entries before the error: %s"), std::to_string(outcome.entries).c_str()) +
                    "\n");
        }
        return true;
      case ReadEnd::kReadFailed:
        if (!taken.ok()) {
          write_failed_ = true;
          Error(path, FormatMessage(Tr("cannot write the results: %s"), taken.message().c_str()));
          return false;
        }
        Error(path, FormatMessage(Tr("cannot read the file: %s"), outcome.failure.message().c_str()));
        return true;
    }
    return true;
  }

  // The size of `path` when it is worth a progress line: a long regular
  // file (a pipe's end is unknown), checked for a person who sees standard
  // error on a terminal; otherwise 0.
  std::uint64_t LongInputSize(const std::string& path) {
    if (options_.quiet || !file_system_.IdentifyStandardStream(StandardStream::kError).identity.terminal) return 0;
    const IdentifiedFile input = path == "-" ? file_system_.IdentifyStandardStream(StandardStream::kInput)
                                             : file_system_.Identify(path, Links::kFollow);
    if (!input.status.ok() || input.identity.type != FileType::kRegular || input.identity.size < kLongInput) return 0;
    return input.identity.size;
  }

  // The content decides the format; a name that says otherwise is worth a word.
  void WarnIfNameDisagrees(const std::string& path, const ReadOutcome& outcome) {
    const std::optional<OutputMode> named = OutputModeNamedBy(path);
    if (!named || !outcome.format_known || *named == outcome.format) return;
    if (outcome.end == ReadEnd::kValid && outcome.entries == 0) {
      Print(*standard_error_,
            FormatMessage(Tr("%s: warning: the file is empty, and a file without recordings has at least one record"),
                          path.c_str()) +
                "\n");
      return;
    }
    Print(*standard_error_, FormatMessage(Tr("%s: warning: the name says %s, but the content is %s"), path.c_str(),
                                          FormatName(*named).c_str(), FormatName(outcome.format).c_str()) +
                                "\n");
  }

  void FinishExport() {
    if (!export_) return;
    if (Status flushed = export_->Flush(); !flushed.ok()) {
      Error(options_.output.value_or("(stdout)"),
            FormatMessage(Tr("cannot write the export: %s"), flushed.message().c_str()));
    }
    OutputFile* file = export_destination_.file.get();
    if (file == nullptr) return;
    // An export file exists only whole: of files that are all sound, fully
    // written. What went into a pipe cannot be taken back.
    if (all_valid_ || !export_destination_.replaces) {
      const Status closed = file->Close();
      if (closed.ok()) return;
      Error(*options_.output, FormatMessage(Tr("cannot write the export: %s"), closed.message().c_str()));
      if (!export_destination_.replaces) return;
    }
    file->Discard();
    Print(*standard_error_, FormatMessage(Tr("%s: the export file was not written"), options_.output->c_str()) + "\n");
  }

  const InspectOptions& options_;
  FileSystem& file_system_;
  const std::function<int()>& stop_signal_;
  std::unique_ptr<OutputFile> standard_output_;
  std::unique_ptr<OutputFile> standard_error_;
  Status lost_output_ = Status::Ok();
  OpenedOutput export_destination_;
  OpenedOutput report_destination_;
  bool report_written_ = false;
  Status report_failure_ = Status::Ok();
  std::unique_ptr<RecordExport> export_;
  std::unique_ptr<WavExtraction> extraction_;
  std::unique_ptr<SpeechLabelFiles> labels_;
  std::unique_ptr<DirectoryOutput> extraction_directory_;
  bool labels_finished_ = false;
  bool write_failed_ = false;  // a write of an entry's results failed
  bool all_valid_ = true;
  std::optional<scenario::Scenario> scenario_;
  std::string scenario_sha256_;
  std::optional<std::uint32_t> seed_;
  std::optional<PopulationIndex> population_;
};

}  // namespace

int RunInspect(const InspectOptions& options, FileSystem& file_system, const std::function<int()>& stop_signal) {
  return Inspection(options, file_system, stop_signal).Run();
}

}  // namespace kolvento
