#pragma once

#include <cstdint>
#include <optional>

#include "callfile/call_record.h"
#include "callfile/output_mode.h"
#include "callfile/timestamp_check.h"
#include "callfile/violation.h"

namespace kolvento {

struct RecordVerdict {
  std::optional<Violation> violation;  // the broken promise nearest the record's start
  std::optional<CallTime> time;        // the call's time, when the timestamp is sound
};

// Checks one 512-byte record against every promise the record format makes
// in a file of `format`: reserved bytes, kind, timestamp, text fields, number
// shape, fields by kind, value ranges and recording_length. `offset` is the
// record's place in the file and `entry` the entry's 1-based place among
// the file's entries, for the report.
RecordVerdict CheckRecord(const CallRecord& record, OutputMode format, std::uint64_t offset, std::uint64_t entry);

}  // namespace kolvento
