#pragma once

#include "platform/file_system.h"
#include "platform/status.h"
#include "record/call_record.h"
#include "record/output_mode.h"

namespace kolvento {

// Writes what a mode asks for one call. It may set the record's
// recording_length, and stops at the first write that fails.
using CallWriter = Status (*)(CallRecord& record, OutputFile& file);

// The record's 512 bytes in one write.
Status WritePlainCall(CallRecord& record, OutputFile& file);

CallWriter CallWriterFor(OutputMode mode);

}  // namespace kolvento
