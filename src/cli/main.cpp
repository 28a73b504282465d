#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/terminal_services.h"
#include "platform/monotonic_clock.h"
#include "run/generation_run.h"

using namespace kolvento;

int main(int argc, char** argv) {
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
  cli::InstallStopSignals();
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
      return 128 + cli::StopSignal();
  }
  return 1;
}
