/*
 * Turns an output mode into the function that writes one call; a value outside the listed modes
 * gives a null pointer.
 */
#include "run/call_writer.h"

#include "recording/number_recording.h"

namespace kolvento {

Status WritePlainCall(CallRecord& record, OutputFile& file) { return file.Write(record.bytes()); }

CallWriter CallWriterFor(OutputMode mode) {
  switch (mode) {
    case OutputMode::kPlain:
      return &WritePlainCall;
    case OutputMode::kWithRecordings:
      return &WriteCallWithRecording;
  }
  return nullptr;
}

}  // namespace kolvento
