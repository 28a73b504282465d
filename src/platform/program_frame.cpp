#include "platform/program_frame.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "l10n/messages.h"
#include "platform/live_temporaries.h"
#include "platform/signal_pipe.h"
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
  ReopenClosedStandardStreams();
  // Past a file-size limit a write fails and the program says so, instead of
  // being killed with its file half written. A reader that goes away is the
  // same: the write fails (EPIPE), and the program takes back what it had not
  // published before it ends.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  if (frame.stops == StopHandling::kInterrupt) {
    UseUserLanguage();
  } else {
    g_stop_signal_pipe = InstallSignalPipe({SIGINT, SIGTERM, SIGHUP, SIGQUIT});
  }

  int status = body();

  // Whatever was not published by now is not a whole file.
  DiscardLiveTemporaries();
  const Status closed = CloseStandardOutput();
  NoteCleanedUp();
  // A flush of standard output that a stop cut short is the stop.
  const int stop = StopSignal();
  if (!closed.ok()) {
    if (stop == 0 && !closed.stopped()) std::fprintf(stderr, "%s: %s\n", frame.name, closed.message().c_str());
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

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

int StopSignalPipe() { return g_stop_signal_pipe; }

}  // namespace kolvento
