#pragma once

#include <memory>
#include <optional>
#include <string>

#include "inspect/inspection.h"
#include "inspect/record_export.h"
#include "inspect/report_page.h"
#include "inspect/speech_label_files.h"
#include "inspect/wav_extraction.h"
#include "platform/output_transaction.h"

namespace kolvento {

// The inspector's outputs, in one transaction: the export, the report page
// and the directory of recordings with their labels. Opened before any input
// is read, written as the files are, and at the end published together, each
// only when whole: the export of files that are all sound, the report once
// its page is written, the recordings with every label.
class InspectOutputs {
 public:
  InspectOutputs(Inspection& inspection, OutputTransaction& transaction);

  // Opens every output the options ask for; the exit status when one is
  // refused or cannot be made, else nothing.
  std::optional<int> Open();

  RecordExport* record_export() { return export_.get(); }
  WavExtraction* extraction() { return extraction_.get(); }
  SpeechLabelFiles* labels() { return labels_.get(); }
  // Where the summaries go: standard error, when standard output carries
  // data.
  bool summaries_on_standard_error() const;
  void Summary(std::string_view text);

  // The page about the file just read, written whole; a failure is kept for
  // the end.
  void WriteReport(const ReportInput& input);

  // Publishes what is whole and leaves out what is not, saying which.
  void Finish();
  // Publishes nothing: the run was stopped.
  void Discard() { transaction_.Discard(); }

 private:
  std::optional<int> OpenExport();
  std::optional<int> OpenExtraction();
  std::optional<int> OpenReport();
  // An output named on the command line: a name this program does not write
  // is refused, one it cannot create is an error in the words of `cannot`.
  std::optional<int> OpenNamed(const std::string& name, const char* cannot, TransactionFile& opened);
  void LeaveWhatIsNotWhole();
  void TellFailedCommit(const CommitResult& committed);
  void TellNotWritten(bool export_file, bool report, bool recordings);

  Inspection& inspection_;
  OutputTransaction& transaction_;
  TransactionFile export_file_;
  std::unique_ptr<RecordExport> export_;
  TransactionFile report_file_;
  bool report_written_ = false;
  Status report_failure_ = Status::Ok();
  DirectoryOutput* directory_ = nullptr;
  std::unique_ptr<WavExtraction> extraction_;
  std::unique_ptr<SpeechLabelFiles> labels_;
  // Left out of the commit, and said so.
  bool export_left_ = false;
  bool report_left_ = false;
  bool recordings_left_ = false;
};

}  // namespace kolvento
