#include "run/call_writer.h"

namespace kolvento {

Status WritePlainCall(CallRecord& record, OutputFile& file) { return file.Write(record.bytes()); }

CallWriter CallWriterFor(OutputMode mode) {
  switch (mode) {
    case OutputMode::kPlain:
      return &WritePlainCall;
    case OutputMode::kWithRecordings:
      return nullptr;  // wired in with the recordings
  }
  return nullptr;
}

}  // namespace kolvento
