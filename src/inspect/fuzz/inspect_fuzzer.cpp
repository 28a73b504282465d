// libFuzzer target: any bytes at all, as a call file, through everything the
// inspector does with one (reading, summary, both exports, WAV extraction).
// Besides the sanitizers' own checks, it aborts when a result contradicts
// the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "callfile/call_file_reader.h"
#include "inspect/call_file_summary.h"
#include "inspect/record_export.h"
#include "inspect/wav_extraction.h"
#include "platform/memory_input_file.h"
#include "platform/replacement.h"
#include "test_support/fake_file_system.h"

using namespace kolvento;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryInputFile input(std::span<const std::uint8_t>(data, size));
  // Reads of an odd size that depends on the input shake out any code that
  // assumes whole chunks.
  input.max_read = 1 + size % 4099;

  FakeFileSystem files;
  CreatedFile csv_file = CreateReplacement(files, "export.csv");
  CreatedFile json_file = CreateReplacement(files, "export.jsonl");
  RecordExport csv(ExportFormat::kCsv, *csv_file.file);
  RecordExport json(ExportFormat::kJsonLines, *json_file.file);
  csv.StartFile("fuzz.XA6");
  json.StartFile("fuzz.XA6");
  SummaryCollector summary;
  std::uint64_t recordings = 0;
  {
    WavExtraction extraction(files, "wav");
    CallFileReader reader(input);
    while (const CallFileEntry* entry = reader.Next()) {
      // An entry's bytes are the input's, from its offset.
      if (entry->offset + entry->bytes.size() > size ||
          std::memcmp(entry->bytes.data(), data + entry->offset, entry->bytes.size()) != 0) {
        std::abort();
      }
      summary.Add(*entry);
      if (!csv.Add(*entry).ok() || !json.Add(*entry).ok() || !extraction.Add(*entry).ok()) std::abort();
    }
    const ReadOutcome& result = reader.outcome();
    if (!csv.Flush().ok() || !json.Flush().ok()) std::abort();
    recordings = extraction.files_written();

    if (result.entries != summary.summary().entries) std::abort();
    switch (result.end) {
      case ReadEnd::kValid:
        (void)DescribeSummary(result.format, summary.summary());
        if (result.format == OutputMode::kWithRecordings && recordings != result.entries) std::abort();
        break;
      case ReadEnd::kViolation:
        if (!result.violation || result.violation->offset > size || result.violation->entry != result.entries + 1) {
          std::abort();
        }
        (void)DescribeViolation(*result.violation);
        break;
      case ReadEnd::kReadFailed:
        std::abort();  // cannot happen in memory
    }
  }
  // Extraction leaves only whole recordings behind, and nothing open.
  if (files.files.size() != 2 + recordings) std::abort();
  if (files.open_paths.size() != 2) std::abort();
  return 0;
}
