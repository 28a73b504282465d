#include "damage/entry_count.h"

#include <array>

#include "callfile/call_file_walker.h"
#include "callfile/chunked_reader.h"

namespace kolvento {
namespace {

// The walk's checks alone, with nothing done with the entries.
class CheckOnly final : public EntryVisitor {};

}  // namespace

EntryCount CountEntries(InputFile& input, ContentRules* rules) {
  CheckOnly check_only;
  const WalkResult walk = WalkCallFile(input, check_only, rules);
  EntryCount count;
  if (walk.format_known) count.format = walk.format;
  count.entries = walk.entries;
  count.violation = walk.violation;
  if (walk.end == WalkEnd::kReadFailed) count.status = walk.failure;
  return count;
}

std::optional<OutputMode> PeekFormat(InputFile& input, Status& status) {
  ChunkedReader reader(input, layout::kRecordSize);
  std::array<std::uint8_t, layout::kRecordSize> image;
  const std::size_t got = reader.ReadInto(image);
  status = reader.status();
  if (got == 0) return OutputMode::kWithRecordings;
  if (got < image.size()) return std::nullopt;
  return FormatOfFirstRecord(CallRecord(image));
}

}  // namespace kolvento
