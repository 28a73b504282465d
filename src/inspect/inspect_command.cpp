#include "inspect/inspect_command.h"

#include <cstdint>
#include <memory>
#include <span>

#include "inspect/call_file_summary.h"
#include "inspect/call_file_walker.h"
#include "inspect/entry_visitor_list.h"
#include "inspect/record_export.h"
#include "inspect/speech_label_files.h"
#include "inspect/wav_extraction.h"

namespace kolvento {
namespace {

void Print(OutputFile& out, std::string_view text) {
  // A terminal that has gone away cannot be told so; the exit status still says it.
  (void)out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The export's destination: a file of its own, or the standard output.
struct ExportTarget {
  std::unique_ptr<OutputFile> file;
  OutputFile* out = nullptr;
};

class Inspection {
 public:
  Inspection(const InspectOptions& options, FileSystem& file_system)
      : options_(options),
        file_system_(file_system),
        standard_output_(file_system.WriteDescriptor(kStandardOutput, "(stdout)")),
        standard_error_(file_system.WriteDescriptor(kStandardError, "(stderr)")) {}

  int Run() {
    if (options_.show_help) {
      Print(*standard_output_, InspectHelpText());
      return kInspectValid;
    }
    if (options_.show_version) {
      Print(*standard_output_, "kolvento-inspect " KOLVENTO_INSPECT_VERSION "\n");
      return kInspectValid;
    }
    if (!PrepareExport() || !PrepareExtraction()) return kInspectInvalid;

    for (const std::string& path : options_.files) {
      if (!InspectFile(path)) break;  // the results cannot be written: no point going on
    }
    FinishExport();
    FinishLabels();
    if (extraction_ && !options_.quiet) {
      Print(summary_out(), "wyodrębniono nagrań: " + std::to_string(extraction_->files_written()) + " do " +
                               *options_.wav_directory + "\n");
    }
    return all_valid_ ? kInspectValid : kInspectInvalid;
  }

 private:
  // With the export on standard output, the summaries keep out of its way.
  OutputFile& summary_out() { return export_ && !export_target_.file ? *standard_error_ : *standard_output_; }

  void Error(std::string_view path, std::string_view what) {
    Print(*standard_error_, std::string(path) + ": błąd: " + std::string(what) + "\n");
    all_valid_ = false;
  }

  bool PrepareExport() {
    if (!options_.export_format) return true;
    if (options_.output) {
      CreatedFile created = file_system_.CreateReplacement(*options_.output);
      if (!created.file) {
        Error(*options_.output, "nie można utworzyć pliku eksportu: " + created.status.message());
        return false;
      }
      export_target_.file = std::move(created.file);
      export_target_.out = export_target_.file.get();
    } else {
      export_target_.out = &*standard_output_;
    }
    export_ = std::make_unique<RecordExport>(*options_.export_format, *export_target_.out);
    return true;
  }

  bool PrepareExtraction() {
    if (!options_.wav_directory) return true;
    if (Status made = file_system_.MakeDirectory(*options_.wav_directory); !made.ok()) {
      Error(*options_.wav_directory, "nie można utworzyć katalogu nagrań: " + made.message());
      return false;
    }
    extraction_ = std::make_unique<WavExtraction>(file_system_, *options_.wav_directory,
                                                  options_.pcm ? WavEncoding::kPcm16 : WavEncoding::kALaw);
    labels_ = std::make_unique<SpeechLabelFiles>(file_system_, *options_.wav_directory);
    if (Status started = labels_->Start(); !started.ok()) {
      Error(*options_.wav_directory, "nie można utworzyć plików " + LabelFileNames() + ": " + started.message());
      return false;
    }
    return true;
  }

  static std::string LabelFileNames() { return std::string(kManifestName) + " i " + std::string(kAlignmentName); }

  // The labels of the recordings extracted whole, also when a broken or
  // unreadable file stopped the extraction part way.
  void FinishLabels() {
    if (!labels_) return;
    if (Status finished = labels_->Finish(); !finished.ok()) {
      Error(*options_.wav_directory, "nie można zapisać plików " + LabelFileNames() + ": " + finished.message());
    }
  }

  // False when the results can no longer be written.
  bool InspectFile(const std::string& path) {
    OpenedInput opened = path == "-" ? OpenedInput{file_system_.ReadDescriptor(kStandardInput, "(stdin)")}
                                     : file_system_.OpenForReading(path);
    if (!opened.file) {
      Error(path, "nie można odczytać pliku: " + opened.status.message());
      return true;
    }
    SummaryCollector summary;
    EntryVisitorList visitors;
    visitors.Add(summary);
    if (export_) {
      export_->StartFile(path);
      visitors.Add(*export_);
    }
    if (extraction_) {
      visitors.Add(*extraction_);
      visitors.Add(*labels_);  // after the extraction, which stops the list when a recording's file fails
    }

    const WalkResult walk = WalkCallFile(*opened.file, visitors);
    WarnIfNameDisagrees(path, walk);
    switch (walk.end) {
      case WalkEnd::kValid:
        if (!options_.quiet) {
          Print(summary_out(), path + ": poprawny\n" + DescribeSummary(walk.format, summary.summary()));
        }
        return true;
      case WalkEnd::kViolation:
        Error(path, DescribeViolation(*walk.violation));
        if (!options_.quiet) {
          Print(summary_out(), path + ": niepoprawny\n  format: " +
                                   (walk.format_known ? FormatName(walk.format) : std::string("nie rozpoznany")) +
                                   "\n  poprawne wpisy przed błędem: " + std::to_string(walk.entries) + "\n");
        }
        return true;
      case WalkEnd::kReadFailed:
        Error(path, "nie można odczytać pliku: " + walk.failure.message());
        return true;
      case WalkEnd::kVisitorFailed:
        Error(path, "nie można zapisać wyniku: " + walk.failure.message());
        return false;
    }
    return true;
  }

  // The content decides the format; a name that says otherwise is worth a word.
  void WarnIfNameDisagrees(const std::string& path, const WalkResult& walk) {
    const std::optional<OutputMode> named = OutputModeNamedBy(path);
    if (!named || !walk.format_known || *named == walk.format) return;
    if (walk.end == WalkEnd::kValid && walk.entries == 0) {
      Print(*standard_error_, path + ": uwaga: plik jest pusty, a plik bez nagrań ma co najmniej jeden rekord\n");
      return;
    }
    Print(*standard_error_, path + ": uwaga: nazwa wskazuje " + FormatName(*named) + ", a zawartość to " +
                                FormatName(walk.format) + "\n");
  }

  void FinishExport() {
    if (!export_) return;
    if (Status flushed = export_->Flush(); !flushed.ok()) {
      Error(options_.output.value_or("(stdout)"), "nie można zapisać eksportu: " + flushed.message());
    }
    if (!export_target_.file) return;
    // An export file exists only whole: of files that are all sound, fully written.
    if (all_valid_) {
      const Status closed = export_target_.file->Close();
      if (closed.ok()) return;
      Error(*options_.output, "nie można zapisać eksportu: " + closed.message());
    }
    export_target_.file->Discard();
    Print(*standard_error_, *options_.output + ": plik eksportu nie został zapisany\n");
  }

  const InspectOptions& options_;
  FileSystem& file_system_;
  std::unique_ptr<OutputFile> standard_output_;
  std::unique_ptr<OutputFile> standard_error_;
  ExportTarget export_target_;
  std::unique_ptr<RecordExport> export_;
  std::unique_ptr<WavExtraction> extraction_;
  std::unique_ptr<SpeechLabelFiles> labels_;
  bool all_valid_ = true;
};

}  // namespace

int RunInspect(const InspectOptions& options, FileSystem& file_system) {
  return Inspection(options, file_system).Run();
}

}  // namespace kolvento
