#pragma once

#include "platform/status.h"

namespace kolvento {

// The streams every process starts with.
enum class StandardStream { kInput, kOutput, kError };

// How messages name a standard stream: "(stdout)".
const char* StandardStreamName(StandardStream stream);
// The number POSIX gives the stream (0, 1, 2), by which NoteBrokenPipe()
// names it on every system.
int StandardStreamNumber(StandardStream stream);

// Opens each of descriptors 0, 1 and 2 that is closed at start on /dev/null,
// read-only. Otherwise the first file the program opens would take the free
// number and its messages would land in that file; this way a write to them
// fails instead. Call first thing in main().
void ReopenClosedStandardStreams();

// Flushes and closes standard output. A write to it that failed earlier
// (through the C library or through the file seam), or a failure now, means
// the program's output was lost, which is an error.
Status CloseStandardOutput();

// Remembers the first failed write to standard output, for
// CloseStandardOutput() to report.
void NoteStandardOutputLost(const Status& failure);

// Says that standard output carries the program's data (`-o -`, an export,
// a report, verdicts), not only messages: a reader that leaves it then ends
// the program as it ends any writer in a pipeline.
void DeclareStandardOutputData();
bool StandardOutputCarriesData();

}  // namespace kolvento
