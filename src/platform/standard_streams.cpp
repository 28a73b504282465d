/*
 * Keeps what the process knows of its standard output until the end: the first write that was
 * lost, and whether data went there. CloseStandardOutput() turns the former into the final status,
 * and RunProgram() uses the latter to choose the exit status after a broken pipe.
 */
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/stop_signals.h"

namespace kolvento {

namespace {
Status& LostOutput() {
  static Status lost = Status::Ok();
  return lost;
}

bool g_carries_data = false;
}  // namespace

const char* StandardStreamName(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return "(stdin)";
    case StandardStream::kOutput:
      return "(stdout)";
    case StandardStream::kError:
      return "(stderr)";
  }
  return "";
}

int StandardStreamNumber(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return 0;
    case StandardStream::kOutput:
      return kStandardOutputDescriptor;
    case StandardStream::kError:
      return kStandardErrorDescriptor;
  }
  return -1;
}

void NoteStandardOutputLost(const Status& failure) {
  // Later failures are dropped, so the one reported is the first.
  if (LostOutput().ok()) LostOutput() = failure;
}

void DeclareStandardOutputData() { g_carries_data = true; }
bool StandardOutputCarriesData() { return g_carries_data; }

Status CloseStandardOutput() {
  // The loss is already known, so the result of this close adds nothing.
  if (!LostOutput().ok()) {
    std::fclose(stdout);
    return LostOutput();
  }
  const bool failed_earlier = std::ferror(stdout) != 0;
  // fclose() may succeed after an earlier failure; without the reset, a stale errno would be
  // reported as the cause.
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (closed && !failed_earlier) return Status::Ok();
  if (errno == EPIPE) NoteBrokenPipe(kStandardOutputDescriptor);
  // A failure met earlier has left no errno behind to name its cause.
  if (errno == 0) return Status::Error(FormatMessage(Tr("cannot write %s"), "(stdout)"));
  return ErrnoError(N_("cannot write %s"), "(stdout)", errno);
}

}  // namespace kolvento
