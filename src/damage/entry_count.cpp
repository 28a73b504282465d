#include "damage/entry_count.h"

#include <array>

#include "inspect/call_file_walker.h"
#include "inspect/chunked_reader.h"

namespace kolvento {
namespace {

// The format the first record says, or none when it is cut short.
std::optional<OutputMode> FirstFormat(ChunkedReader& reader, CallRecord& first, bool& empty) {
  std::array<std::uint8_t, layout::kRecordSize> image;
  const std::size_t got = reader.ReadInto(image);
  empty = got == 0;
  if (empty) return OutputMode::kWithRecordings;
  if (got < image.size()) return std::nullopt;
  first = CallRecord(image);
  return FormatOfFirstRecord(first);
}

}  // namespace

EntryCount CountEntries(InputFile& input) {
  ChunkedReader reader(input);
  EntryCount count;
  CallRecord record;
  bool empty = false;
  count.format = FirstFormat(reader, record, empty);
  if (!count.format || empty) {
    count.status = reader.status();
    return count;
  }
  std::array<std::uint8_t, layout::kRecordSize> image;
  for (;;) {
    ++count.entries;
    std::uint64_t skip = *count.format == OutputMode::kPlain ? 0 : record.recording_length();
    while (skip > 0) {
      const std::size_t skipped = reader.Next(skip).size();
      if (skipped == 0) break;
      skip -= skipped;
    }
    if (reader.ReadInto(image) < image.size()) break;
    record = CallRecord(image);
  }
  count.status = reader.status();
  return count;
}

std::optional<OutputMode> PeekFormat(InputFile& input, Status& status) {
  ChunkedReader reader(input, layout::kRecordSize);
  CallRecord first;
  bool empty = false;
  std::optional<OutputMode> format = FirstFormat(reader, first, empty);
  status = reader.status();
  return format;
}

}  // namespace kolvento
