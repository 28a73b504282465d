#pragma once

#include <array>
#include <string>
#include <string_view>

#include "callfile/call_file_reader.h"
#include "platform/file_system.h"
#include "platform/output_file.h"
#include "platform/status.h"

namespace kolvento {

enum class ExportFormat {
  kCsv,        // a header line, then one line per call
  kJsonLines,  // one JSON object per line, per call
};

// The columns of both exports, in order: where the call is (file, entry,
// offset of its record), then every field of its record by its own name.
inline constexpr std::array<std::string_view, 15> kExportColumns = {
    "file",      "entry",     "offset",   "kind",     "timestamp",     "code2",     "code3",           "number",
    "opt_code4", "odd_code4", "value480", "value999", "value999_copy", "odd_digit", "recording_length"};

// One line of the export of an entry, with its newline. Texts stay texts
// (leading zeros matter in codes and numbers); the timestamp is ISO 8601
// local time. JSON carries a file name that is not UTF-8 as json::AddName
// does: escaped, with "file_hex" after it.
std::string CsvRow(std::string_view file, const Entry& entry);
std::string JsonLine(std::string_view file, const Entry& entry);

// Writes each sound entry of one or more files to `out` as it comes, through
// a buffer of bounded size.
class RecordExport {
 public:
  // `out` must outlive the export.
  RecordExport(ExportFormat format, OutputFile& out);
  RecordExport(const RecordExport&) = delete;
  RecordExport& operator=(const RecordExport&) = delete;

  // The entries that follow come from the file `path`.
  void StartFile(std::string_view path) { file_ = path; }
  Status Add(const Entry& entry);
  // Writes what is still buffered; call once the last file is read.
  Status Flush();

 private:
  ExportFormat format_;
  OutputFile& out_;
  std::string file_;
  std::string buffer_;
};

}  // namespace kolvento
