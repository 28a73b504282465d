#pragma once

#include <cstdint>
#include <optional>

#include "inspect/timestamp_check.h"
#include "inspect/violation.h"
#include "record/call_record.h"

namespace kolvento {

enum class FileFormat {
  kPlain,           // "Rozmowy.XR6": records only
  kWithRecordings,  // "Rozmowy.XA6": records of kinds 0 and 1, each followed by its recording
};

struct RecordVerdict {
  std::optional<Violation> violation;  // the broken promise nearest the record's start
  std::optional<CallTime> time;        // the call's time, when the timestamp is sound
};

// Checks one 512-byte record against every promise the record format makes
// in a file of `format`: reserved bytes, kind, timestamp, text fields, number
// shape, fields by kind, value ranges and recording_length. `offset` is the
// record's place in the file and `entry` its 1-based number, for the report.
RecordVerdict CheckRecord(const CallRecord& record, FileFormat format, std::uint64_t offset, std::uint64_t entry);

}  // namespace kolvento
