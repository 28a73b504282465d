#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "callfile/call_record.h"
#include "callfile/content_rules.h"
#include "callfile/output_mode.h"
#include "callfile/record_layout.h"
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
// the file's entries, for the report. `rules`, when given, judge the time,
// the number and the kind in place of the default law.
RecordVerdict CheckRecord(const CallRecord& record, OutputMode format, std::uint64_t offset, std::uint64_t entry,
                          const ContentRules* rules = nullptr);

// The call's time when the record keeps every promise CheckRecord checks,
// none when it breaks any. The same answer as CheckRecord, found eight or
// sixteen bytes at a time and with no message made: the reader asks this of
// every record, and CheckRecord only of one that fails it, to say what is
// wrong and where.
std::optional<CallTime> SoundRecordTime(std::span<const std::uint8_t, layout::kRecordSize> record, OutputMode format);
// The same under `rules`: the answer of CheckRecord given them.
std::optional<CallTime> SoundRecordTime(std::span<const std::uint8_t, layout::kRecordSize> record, OutputMode format,
                                        const ContentRules& rules);

}  // namespace kolvento
