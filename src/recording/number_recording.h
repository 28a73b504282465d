#pragma once

#include "platform/file_system.h"
#include "platform/status.h"
#include "record/call_record.h"
#include "recording/recording_format.h"

namespace kolvento {

// The with-recordings call writer. Writes one call to the file with
// recordings: for kinds 2 and 3 nothing; otherwise the record, with
// recording_length set, then the recording of its number. Nothing else in the record changes. Stops at the first write
// that fails and returns its status; the file is then incomplete and the caller is expected to discard it.
Status WriteCallWithRecording(CallRecord& record, OutputFile& file);

}  // namespace kolvento
