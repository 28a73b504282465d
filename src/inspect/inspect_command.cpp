#include "inspect/inspect_command.h"

#include <algorithm>

#include "inspect/file_inspection.h"
#include "inspect/inspect_outputs.h"
#include "inspect/inspection.h"
#include "platform/console.h"
#include "platform/output_transaction.h"
#include "provenance/provenance.h"
#include "scenario/run_in_effect.h"
#include "scenario/scenario_file.h"

namespace kolvento {
namespace {

void Judge(JudgingScenario& judging, std::optional<scenario::Scenario> scenario, std::string sha256,
           std::optional<std::uint32_t> seed) {
  judging.scenario = std::move(scenario);
  judging.sha256 = std::move(sha256);
  judging.seed = seed;
  if (judging.scenario && judging.seed && judging.scenario->numbers && judging.scenario->numbers->population > 0) {
    judging.population.emplace(*judging.scenario->numbers, *judging.seed);
  }
}

// The scenario and the seed of the run that made the files, from their
// provenance; a run of the default law leaves the default law to judge them.
bool ReadProvenance(Inspection& inspection) {
  const std::string& path = *inspection.options.provenance_path;
  provenance::ReadResult read = provenance::ReadProvenanceFile(inspection.file_system, path);
  if (!read.provenance) {
    inspection.console.Refuse(read.error);
    return false;
  }
  if (!read.provenance->scenario) return true;
  scenario::ScenarioResult parsed = scenario::ParseScenario(read.provenance->scenario->text, path + " (scenario.text)");
  if (!parsed.scenario) {
    inspection.console.Refuse(parsed.error);
    return false;
  }
  Judge(inspection.judging, std::move(parsed.scenario), std::move(parsed.sha256), read.provenance->seed);
  return true;
}

// The scenario, read whole and checked before anything is written, with the
// seed of its run; false when it is refused.
bool ReadScenario(Inspection& inspection) {
  const InspectOptions& options = inspection.options;
  if (options.provenance_path) return ReadProvenance(inspection);
  scenario::RunAsked asked;
  asked.seed = options.seed;
  scenario::MergedRun merged = scenario::MergeScenario(inspection.file_system, options.scenario_path, asked);
  if (!merged.run) {
    inspection.console.Refuse(merged.error);
    return false;
  }
  Judge(inspection.judging, std::move(merged.run->scenario), std::move(merged.run->sha256), merged.run->seed);
  return true;
}

int Inspect(const InspectOptions& options, FileSystem& file_system, Console& console,
            const std::function<int()>& stop_signal) {
  // The options.
  if (options.show_help) {
    console.Out(InspectHelpText());
    return kExitSuccess;
  }
  if (options.show_version) {
    console.Out("kolvento-inspect " KOLVENTO_INSPECT_VERSION "\n");
    return kExitSuccess;
  }

  // The inputs. Call files are bytes no one types: on a terminal the
  // inspector would only wait, and Ctrl-D would then pass for an empty,
  // valid input.
  if (std::ranges::find(options.files, "-") != options.files.end() &&
      file_system.IdentifyStandardStream(StandardStream::kInput).identity.terminal) {
    return console.Refuse(Tr("the standard input is a terminal: - needs a pipe or a redirection from a file"));
  }
  OutputTransaction transaction(file_system);
  for (const std::string& path : options.files) transaction.DeclareInput(path);
  if (options.scenario_path) transaction.DeclareInput(*options.scenario_path);
  if (options.provenance_path) transaction.DeclareInput(*options.provenance_path);
  if (const auto refused = transaction.StandardOutputIsAnInput()) return console.Refuse(refused->message());
  Inspection inspection{options, file_system, console, stop_signal, {}};
  if (!ReadScenario(inspection)) return kExitUsage;

  // The outputs, before any input is read.
  InspectOutputs outputs(inspection, transaction);
  if (const std::optional<int> refused = outputs.Open()) return *refused;

  // The loop, a file at a time.
  for (const std::string& path : options.files) {
    if (!InspectFile(inspection, outputs, path)) break;
  }
  if (inspection.stopped()) {
    // Nothing half done is left: no export, label file or recording.
    outputs.Discard();
    console.Say(Tr("stopped"));
    return kExitFailure;
  }

  // The commit.
  outputs.Finish();
  return inspection.all_valid ? kExitSuccess : kExitFailure;
}

}  // namespace

int RunInspect(const InspectOptions& options, FileSystem& file_system, const std::function<int()>& stop_signal) {
  Console console(file_system, "kolvento-inspect");
  const int status = Inspect(options, file_system, console, stop_signal);
  if (console.lost_output().ok()) return status;
  console.Say(FormatMessage(Tr("cannot write the results: %s"), console.lost_output().message().c_str()));
  return status == kExitSuccess ? kExitFailure : status;
}

}  // namespace kolvento
