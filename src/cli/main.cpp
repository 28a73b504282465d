#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/free_space_check.h"
#include "cli/terminal_observer.h"
#include "l10n/messages.h"
#include "platform/input_files.h"
#include "platform/program_frame.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "run/generation_run.h"
#include "scenario/scenario_file.h"

using namespace kolvento;

namespace {

void Say(const std::string& line) { std::fprintf(stderr, "kolvento-cli: %s\n", line.c_str()); }

int Main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  cli::ParsedOptions parsed = cli::ParseOptions(args);
  if (!parsed.options) {
    Say(parsed.error);
    return 2;
  }
  cli::CliOptions& options = *parsed.options;
  if (options.show_help) {
    std::fputs(cli::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.show_version) {
    std::printf("kolvento-cli %s\n", KOLVENTO_VERSION);
    return 0;
  }
  if (!options.scenario_path.empty()) {
    // Read whole before anything is opened for writing, and an input: no
    // output may be the scenario's file.
    DeclareInput(PosixFileSystem(), options.scenario_path);
    if (const std::optional<std::string> refused = cli::ApplyScenario(options, PosixFileSystem())) {
      Say(*refused);
      return 2;
    }
  }
  if (options.print_scenario) {
    std::fputs(scenario::PrintScenario(cli::ScenarioInEffect(options)).c_str(), stdout);
    return 0;
  }
  const RunSettings& settings = options.settings;
  if (settings.to_standard_output) {
    // A binary file is no use on a screen, and would garble the terminal.
    if (::isatty(STDOUT_FILENO) == 1) {
      Say(Tr(cli::texts::kOutputIsATerminal));
      return 2;
    }
  }

  if (const std::optional<std::string> refused = cli::RefuseWithoutRoom(settings, PosixFileSystem())) {
    Say(*refused);
    return 1;
  }

  // The seed is told before the first call, so an interrupted run still
  // shows it; --quiet keeps it only when it came from the clock, since then
  // it is the only way to make the file again.
  cli::TerminalObserver observer({.draw_progress = ::isatty(STDERR_FILENO) == 1 && !options.quiet,
                                  .tell_seed = !options.quiet || !settings.seed,
                                  .scenario_sha256 = settings.scenario_sha256,
                                  .terminal_columns = [] { return TerminalColumns(StandardStream::kError); }});
  const RunOutcome outcome = GenerationRun(settings, observer);
  observer.Finish();
  if (observer.seed_lost()) return 1;

  switch (outcome.result) {
    case RunResult::kCompleted:
      if (!options.quiet) {
        // On standard error when standard output carries the file.
        std::FILE* messages = settings.to_standard_output ? stderr : stdout;
        std::fprintf(messages, "%s\n", Tr(cli::texts::kDone));
        std::fflush(messages);
      }
      if (!options.quiet && !options.settings.to_standard_output) {
        // Where the file is, in full: the run may have started far from here.
        std::error_code error;
        const std::filesystem::path written = std::filesystem::absolute(outcome.path, error).lexically_normal();
        std::printf(
            "%s\n",
            cli::texts::Fill(cli::texts::kWrittenTo, (error ? outcome.path : written.string()).c_str()).c_str());
      }
      return 0;
    case RunResult::kCreateFailed:
      if (outcome.refused) {
        Say(outcome.detail.message());
        return 2;
      }
      Say(FormatMessage(cli::texts::kFailure, Tr(cli::texts::kCannotCreate), outcome.detail.message().c_str()));
      return 1;
    case RunResult::kWriteFailed:
      Say(FormatMessage(cli::texts::kFailure, Tr(cli::texts::kCannotWrite), outcome.detail.message().c_str()));
      return 1;
    case RunResult::kStopped:
      Say(settings.to_standard_output ? std::string(Tr(cli::texts::kStoppedStream))
                                      : cli::texts::Fill(cli::texts::kStopped, outcome.path.c_str()));
      return 128 + StopSignal();
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram({"kolvento-cli", StopHandling::kInterrupt}, [&] { return Main(argc, argv); });
}
