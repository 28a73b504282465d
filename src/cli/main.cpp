#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/terminal_observer.h"
#include "free_space/free_space_check.h"
#include "l10n/messages.h"
#include "platform/console_text.h"
#include "platform/output_transaction.h"
#include "platform/path_names.h"
#include "platform/program_frame.h"
#include "platform/terminal.h"
#include "run/generation_run.h"
#include "scenario/scenario_file.h"

using namespace kolvento;

namespace {

void Say(const std::string& line) { WriteText(stderr, "kolvento-cli: " + line + "\n"); }

bool IsTerminal(StandardStream stream) { return SystemFileSystem().IdentifyStandardStream(stream).identity.terminal; }

// How the run ended, told; the exit status before the frame's (which makes a
// stop 128 + its signal).
int Tell(const RunOutcome& outcome, const cli::CliOptions& options) {
  const RunSettings& settings = options.settings;
  switch (outcome.result) {
    case RunResult::kCompleted:
      if (!options.quiet) {
        // On standard error when standard output carries the file.
        std::FILE* messages = settings.to_standard_output ? stderr : stdout;
        WriteText(messages, std::string(Tr(cli::texts::kDone)) + "\n");
        std::fflush(messages);
      }
      if (!options.quiet && !settings.to_standard_output) {
        // Where the file is, in full: the run may have started far from here.
        std::error_code error;
        const std::filesystem::path written =
            std::filesystem::absolute(FilesystemPath(outcome.path), error).lexically_normal();
        WriteText(stdout,
                  cli::texts::Fill(cli::texts::kWrittenTo, (error ? outcome.path : Utf8Path(written)).c_str()) + "\n");
      }
      return kExitSuccess;
    case RunResult::kCreateFailed:
      if (outcome.refused) {
        Say(outcome.detail.message());
        return kExitUsage;
      }
      Say(FormatMessage(cli::texts::kFailure, Tr(cli::texts::kCannotCreate), outcome.detail.message().c_str()));
      return kExitFailure;
    case RunResult::kWriteFailed:
      Say(FormatMessage(cli::texts::kFailure, Tr(cli::texts::kCannotWrite), outcome.detail.message().c_str()));
      return kExitFailure;
    case RunResult::kStopped:
      Say(settings.to_standard_output ? std::string(Tr(cli::texts::kStoppedStream))
          : outcome.written_directly  ? cli::texts::Fill(cli::texts::kStoppedDirect, outcome.path.c_str())
                                      : cli::texts::Fill(cli::texts::kStopped, outcome.path.c_str()));
      return kExitFailure;
  }
  return kExitFailure;
}

int Main(const std::vector<std::string>& arguments) {
  // The options.
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  cli::ParsedOptions parsed = cli::ParseOptions(args);
  if (!parsed.options) {
    Say(parsed.error);
    return kExitUsage;
  }
  cli::CliOptions& options = *parsed.options;
  if (options.show_help) {
    WriteText(stdout, cli::HelpText());
    return kExitSuccess;
  }
  if (options.show_version) {
    WriteText(stdout, std::string("kolvento-cli ") + KOLVENTO_VERSION + "\n");
    return kExitSuccess;
  }

  // The inputs: the scenario, read whole before anything is opened for
  // writing, and one that no output may be.
  OutputTransaction outputs(SystemFileSystem());
  if (!options.scenario_path.empty()) {
    outputs.DeclareInput(options.scenario_path);
    if (const std::optional<std::string> refused = cli::ApplyScenario(options, SystemFileSystem())) {
      Say(*refused);
      return kExitUsage;
    }
  }
  if (options.print_scenario) {
    WriteText(stdout, scenario::PrintScenario(cli::ScenarioInEffect(options)));
    return kExitSuccess;
  }
  const RunSettings& settings = options.settings;
  // A binary file is no use on a screen, and would garble the terminal.
  if (settings.to_standard_output && IsTerminal(StandardStream::kOutput)) {
    Say(Tr(cli::texts::kOutputIsATerminal));
    return kExitUsage;
  }
  if (const std::optional<std::string> refused = RefuseWithoutRoom(settings, SystemFileSystem())) {
    Say(*refused);
    return kExitFailure;
  }

  // The loop and the commit: the run. The seed is told before the first
  // call, so an interrupted run still shows it; --quiet keeps it only when it
  // came from the clock, since then it is the only way to make the file
  // again.
  cli::TerminalObserver observer({.draw_progress = IsTerminal(StandardStream::kError) && !options.quiet,
                                  .tell_seed = !options.quiet || !settings.seed,
                                  .scenario_sha256 = settings.scenario_sha256,
                                  .terminal_columns = [] { return TerminalColumns(StandardStream::kError); }});
  const RunOutcome outcome = GenerationRun(settings, observer, outputs);
  observer.Finish();
  if (observer.seed_lost()) return kExitFailure;
  return Tell(outcome, options);
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram({"kolvento-cli", StopHandling::kInterrupt}, [&] { return Main(ProgramArguments(argc, argv)); });
}
