/*
 * Reads a call file to its end or first broken rule to count its entries, or only its first record
 * to tell its format; results go back as values, with nothing printed.
 */
#include "damage/entry_count.h"

#include <array>

#include "callfile/call_file_reader.h"
#include "callfile/chunked_reader.h"

namespace kolvento {

EntryCount CountEntries(InputFile& input, ContentRules* rules) {
  CallFileReader reader(input, rules);
  while (reader.Next() != nullptr) {
  }
  const ReadOutcome& outcome = reader.outcome();
  EntryCount count;
  if (outcome.format_known) count.format = outcome.format;
  count.entries = outcome.entries;
  count.violation = outcome.violation;
  if (outcome.end == ReadEnd::kReadFailed) count.status = outcome.failure;
  return count;
}

std::optional<OutputMode> PeekFormat(InputFile& input, Status& status) {
  ChunkedReader reader(input, layout::kRecordSize);
  std::array<std::uint8_t, layout::kRecordSize> image;
  const std::size_t got = reader.ReadInto(image);
  status = reader.status();
  // A read that failed before its first byte ends here too, so the caller checks status before it
  // uses the format.
  if (got == 0) return OutputMode::kWithRecordings;
  if (got < image.size()) return std::nullopt;
  return FormatOfFirstRecord(CallRecord(image));
}

}  // namespace kolvento
