#include "platform/program_frame.h"

#include <cstdio>
#include <optional>

#include "l10n/messages.h"
#include "platform/console_text.h"
#include "platform/live_temporaries.h"
#include "platform/program_frame_system.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"

namespace kolvento {
namespace {

int g_stop_signal_pipe = -1;

}  // namespace

int RunProgram(const ProgramFrame& frame, const std::function<int()>& body) {
  // The stop signals first: a stop that comes while the program is still
  // starting (reading the locale, say) is then a stop like any other, not a
  // death by the signal's default action.
  if (frame.stops == StopHandling::kInterrupt) InstallStopSignals();
  PrepareStandardStreams();
  if (frame.stops == StopHandling::kInterrupt) {
    UseUserLanguage();
  } else {
    g_stop_signal_pipe = InstallEventLoopStops();
  }

  // Arguments that are no text are refused before anything is read of them.
  int status = kExitUsage;
  if (const std::optional<std::string> refused = ArgumentsRefused()) {
    WriteText(stderr, std::string(frame.name) + ": " + *refused + "\n");
  } else {
    status = body();
  }

  // Whatever was not published by now is not a whole file.
  DiscardLiveTemporaries();
  const Status closed = CloseStandardOutput();
  NoteCleanedUp();
  // A flush of standard output that a stop cut short is the stop.
  const int stop = StopSignal();
  if (!closed.ok()) {
    if (stop == 0 && !closed.stopped()) WriteText(stderr, std::string(frame.name) + ": " + closed.message() + "\n");
    if (status == kExitSuccess) status = kExitFailure;
  }
  if (stop == kStopBrokenPipe) {
    // The reader went away: of the data, as it ends any writer in a
    // pipeline; of the messages only, a failure.
    const int fd = BrokenPipeDescriptor();
    const bool data =
        fd != kStandardErrorDescriptor && (fd != kStandardOutputDescriptor || StandardOutputCarriesData());
    status = data ? 128 + kStopBrokenPipe : kExitFailure;
  } else if (stop != 0 && status != kExitSuccess) {
    status = 128 + stop;
  }
  return status;
}

int StopSignalPipe() { return g_stop_signal_pipe; }

}  // namespace kolvento
