#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/terminal_services.h"
#include "platform/monotonic_clock.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "run/generation_run.h"

using namespace kolvento;

namespace {

int Main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const cli::ParsedOptions parsed = cli::ParseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "kolvento-cli: %s\n", parsed.error.c_str());
    return 2;
  }
  cli::CliOptions options = *parsed.options;
  if (options.show_help) {
    std::fputs(cli::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.show_version) {
    std::printf("kolvento-cli %s\n", KOLVENTO_VERSION);
    return 0;
  }

  // The seed is fixed here rather than inside the run so it can be told to
  // the user, who can then make the same file again.
  if (!options.settings.seed) options.settings.seed = ClockSeed();
  cli::TerminalServices services(
      {.draw_progress = ::isatty(STDERR_FILENO) == 1, .quiet = options.quiet, .seed = *options.settings.seed}, stdout,
      stderr);
  const RunOutcome outcome = GenerationRun(options.settings, services);

  switch (outcome.result) {
    case RunResult::kCompleted:
      return 0;
    case RunResult::kCreateFailed:
    case RunResult::kWriteFailed:
      std::fprintf(stderr, "kolvento-cli: %s\n", outcome.detail.message().c_str());
      return 1;
    case RunResult::kStopped:
      std::fprintf(stderr, "kolvento-cli: przerwano, plik %s nie został zapisany\n", outcome.path.c_str());
      return 128 + StopSignal();
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ReopenClosedStandardStreams();
  InstallStopSignals();
  // Past a file-size limit a write fails, and the run says so, instead of
  // the process being killed with its file half written.
  std::signal(SIGXFSZ, SIG_IGN);
  const int status = Main(argc, argv);
  if (const Status closed = CloseStandardOutput(); !closed.ok()) {
    std::fprintf(stderr, "kolvento-cli: %s\n", closed.message().c_str());
    return status == 0 ? 1 : status;
  }
  return status;
}
