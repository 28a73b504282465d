#include "inspect/inspect_outputs.h"

#include <filesystem>
#include <utility>

#include "platform/path_names.h"
#include "platform/program_frame.h"
#include "platform/standard_streams.h"

namespace kolvento {

InspectOutputs::InspectOutputs(Inspection& inspection, OutputTransaction& transaction)
    : inspection_(inspection), transaction_(transaction) {}

std::optional<int> InspectOutputs::Open() {
  if (auto status = OpenExport()) return status;
  if (auto status = OpenExtraction()) return status;
  if (auto status = OpenReport()) return status;
  // Verdicts and summaries on standard output are its data too.
  if (summaries_on_standard_error()) DeclareStandardOutputData();
  return std::nullopt;
}

std::optional<int> InspectOutputs::OpenNamed(const std::string& name, const char* cannot, TransactionFile& opened) {
  opened = transaction_.Open(name, OutputContent::kText);
  if (opened.refused) return inspection_.console.Refuse(opened.status.message());
  if (!opened.file) {
    inspection_.Error(name, FormatMessage(cannot, opened.status.message().c_str()));
    return kExitFailure;
  }
  return std::nullopt;
}

std::optional<int> InspectOutputs::OpenExport() {
  const InspectOptions& options = inspection_.options;
  if (!options.export_format) return std::nullopt;
  if (auto status = OpenNamed(options.output.value_or("-"), Tr("cannot create the export file: %s"), export_file_)) {
    return status;
  }
  export_ = std::make_unique<RecordExport>(*options.export_format, *export_file_.file);
  return std::nullopt;
}

// The page is made whole once the file has been read, and takes its name
// then, also for an invalid file: its verdict is what the page is about.
std::optional<int> InspectOutputs::OpenReport() {
  const InspectOptions& options = inspection_.options;
  if (!options.report) return std::nullopt;
  return OpenNamed(*options.report, Tr("cannot create the report: %s"), report_file_);
}

// The recordings and their labels are extracted into a directory built
// whole beside the one asked for, which takes its place at the end: an
// extraction never mixes with an earlier one, and always agrees with its
// manifest.
std::optional<int> InspectOutputs::OpenExtraction() {
  const InspectOptions& options = inspection_.options;
  if (!options.wav_directory) return std::nullopt;
  const std::string& name = *options.wav_directory;
  // The absolute paths name the directory where it will be, not where it
  // is built.
  std::string audio_directory;
  if (options.absolute_paths) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(FilesystemPath(name), error);
    if (error) {
      inspection_.Error(name,
                        FormatMessage(Tr("cannot create the directory of recordings: %s"), error.message().c_str()));
      return kExitFailure;
    }
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename()) absolute = absolute.parent_path();  // "wav/" names "wav"
    // With the system's own separator at its end (a backslash on Windows).
    audio_directory = Utf8Path(absolute / "");
    // wav.scp, text and the rest hold one recording a line.
    if (audio_directory.find_first_of("\n\r") != std::string::npos) {
      return inspection_.console.Refuse(
          FormatMessage(Tr("%s: the directory's absolute path holds a line break, which "
                           "wav.scp, one path a line, cannot hold; leave out --absolute-paths"),
                        name.c_str()));
    }
  }
  EarlierOutput earlier{std::string(kManifestName), "audio_filepath", {std::string(kAlignmentName)}};
  for (const std::string_view label : kKaldiDataNames) earlier.other_names.emplace_back(label);
  const TransactionDirectory opened = transaction_.OpenDirectory(name, earlier);
  if (opened.refused) return inspection_.console.Refuse(opened.status.message());
  if (!opened.directory) {
    inspection_.Error(
        name, FormatMessage(Tr("cannot create the directory of recordings: %s"), opened.status.message().c_str()));
    return kExitFailure;
  }
  directory_ = opened.directory;
  extraction_ = std::make_unique<WavExtraction>(inspection_.file_system, directory_->path(),
                                                options.pcm ? WavEncoding::kPcm16 : WavEncoding::kALaw);
  labels_ = std::make_unique<SpeechLabelFiles>(transaction_, *directory_, std::move(audio_directory));
  if (Status started = labels_->Start(); !started.ok()) {
    inspection_.Error(name, FormatMessage(Tr("cannot create the label files: %s"), started.message().c_str()));
    return kExitFailure;
  }
  return std::nullopt;
}

bool InspectOutputs::summaries_on_standard_error() const {
  const InspectOptions& options = inspection_.options;
  return export_file_.is_standard_output || report_file_.is_standard_output || options.verdict_json ||
         options.summary_json;
}

void InspectOutputs::Summary(std::string_view text) {
  if (summaries_on_standard_error()) {
    inspection_.console.Err(text);
  } else {
    inspection_.console.Out(text);
  }
}

void InspectOutputs::WriteReport(const ReportInput& input) {
  // In pieces, through the output's gathered writes: the page is never held
  // whole. The first failure is kept; the pieces after it go nowhere.
  WriteReportPage(input, [&](std::string_view piece) {
    if (!report_failure_.ok()) return;
    report_failure_ =
        report_file_.file->Write(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
  });
  report_written_ = true;
}

void InspectOutputs::Finish() {
  LeaveWhatIsNotWhole();
  const CommitResult committed = transaction_.Commit();
  if (!committed.ok()) TellFailedCommit(committed);
  if (extraction_ && !inspection_.options.quiet) {
    Summary(FormatMessage(Tr("recordings extracted: %s, into %s"), std::to_string(extraction_->files_written()).c_str(),
                          inspection_.options.wav_directory->c_str()) +
            "\n");
  }
}

void InspectOutputs::LeaveWhatIsNotWhole() {
  const InspectOptions& options = inspection_.options;
  if (export_) {
    if (Status flushed = export_->Flush(); !flushed.ok()) {
      inspection_.Error(options.output.value_or("(stdout)"),
                        FormatMessage(Tr("cannot write the export: %s"), flushed.message().c_str()));
    }
    // An export file exists only whole: of files that are all sound, fully
    // written. What went into a pipe cannot be taken back.
    if (!inspection_.all_valid && export_file_.replaces) {
      transaction_.Leave(export_file_.file);
      export_left_ = true;
      TellNotWritten(true, false, false);
    }
  }
  if (report_file_.file && (!report_written_ || !report_failure_.ok())) {
    transaction_.Leave(report_file_.file);
    report_left_ = true;
    if (report_file_.is_standard_output) {
      inspection_.console.NoteLostOutput(report_failure_);
    } else {
      if (!report_failure_.ok()) {
        inspection_.Error(*options.report,
                          FormatMessage(Tr("cannot write the report: %s"), report_failure_.message().c_str()));
      }
      TellNotWritten(false, true, false);
    }
  }
  // A failed write is no fault of the input: what was extracted before it
  // is no corpus of it, and the directory keeps what it held. Without its
  // labels the directory would be no corpus either.
  if (extraction_) {
    if (inspection_.write_failed) {
      transaction_.Leave(directory_);
      recordings_left_ = true;
      TellNotWritten(false, false, true);
    } else if (Status finished = labels_->Finish(); !finished.ok()) {
      transaction_.Leave(directory_);
      recordings_left_ = true;
      inspection_.Error(*options.wav_directory,
                        FormatMessage(Tr("cannot write the label files: %s"), finished.message().c_str()));
    }
  }
}

void InspectOutputs::TellFailedCommit(const CommitResult& committed) {
  const InspectOptions& options = inspection_.options;
  const std::string& cause = committed.status.message();
  if (committed.directory != nullptr) {
    inspection_.Error(*options.wav_directory,
                      FormatMessage(Tr("cannot create the directory of recordings: %s"), cause.c_str()));
  } else if (committed.file == export_file_.file) {
    inspection_.Error(options.output.value_or("(stdout)"),
                      FormatMessage(Tr("cannot write the export: %s"), cause.c_str()));
  } else if (committed.file == report_file_.file && report_file_.is_standard_output) {
    inspection_.console.NoteLostOutput(committed.status);
  } else if (committed.file == report_file_.file) {
    inspection_.Error(*options.report, FormatMessage(Tr("cannot write the report: %s"), cause.c_str()));
  } else {
    inspection_.Error(*options.wav_directory, FormatMessage(Tr("cannot write the label files: %s"), cause.c_str()));
  }
  // What the failure took with it: the outputs after it, and one it failed.
  const bool extraction_failed =
      committed.directory != nullptr || (committed.file != export_file_.file && committed.file != report_file_.file);
  TellNotWritten(
      export_file_.replaces && !export_left_ && !transaction_.Published(export_file_.file),
      report_file_.replaces && !report_left_ && !transaction_.Published(report_file_.file),
      directory_ != nullptr && !recordings_left_ && !extraction_failed && !transaction_.Published(directory_));
}

void InspectOutputs::TellNotWritten(bool export_file, bool report, bool recordings) {
  const InspectOptions& options = inspection_.options;
  Console& console = inspection_.console;
  if (export_file) {
    console.Err(FormatMessage(Tr("%s: the export file was not written"), options.output->c_str()) + "\n");
  }
  if (report) console.Err(FormatMessage(Tr("%s: the report was not written"), options.report->c_str()) + "\n");
  if (recordings) {
    console.Err(FormatMessage(Tr("%s: the recordings were not extracted"), options.wav_directory->c_str()) + "\n");
  }
}

}  // namespace kolvento
