#pragma once

#include <cstdint>
#include <vector>

#include "callfile/call_record.h"
#include "callfile/output_mode.h"

namespace kolvento {

// The one encoder of a call's bytes in either file, its entry: in the plain
// file the record's 512 bytes; in the file with recordings nothing for kinds
// 2 and 3, otherwise the record, with recording_length set, then the
// recording of its number (the WAV header and the digit clips in order).
// Appends the entry to `entry`; nothing in the record changes but
// recording_length.
void AppendCallEntry(CallRecord& record, OutputMode mode, std::vector<std::uint8_t>& entry);

}  // namespace kolvento
