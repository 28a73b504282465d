#include <csignal>

#include "platform/program_frame.h"
#include "platform/program_frame_system.h"
#include "platform/signal_pipe.h"
#include "platform/standard_streams.h"

namespace kolvento {

void PrepareStandardStreams() {
  ReopenClosedStandardStreams();
  // Past a file-size limit a write fails and the program says so, instead of
  // being killed with its file half written. A reader that goes away is the
  // same: the write fails (EPIPE), and the program takes back what it had not
  // published before it ends.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

int InstallEventLoopStops() { return InstallSignalPipe({SIGINT, SIGTERM, SIGHUP, SIGQUIT}); }

std::optional<std::string> ArgumentsRefused() { return std::nullopt; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace kolvento
