/*
 * Merges a command line with a scenario file: the run starts as what was asked, and the file, once
 * read and accepted, fills only the fields still empty.
 */
#include "scenario/run_in_effect.h"

#include <utility>

#include "scenario/scenario_file.h"

namespace kolvento::scenario {

MergedRun MergeScenario(FileSystem& file_system, const std::optional<std::string>& scenario_path,
                        const RunAsked& asked) {
  RunInEffect run{std::nullopt, {}, {}, asked.count, asked.seed, asked.recordings};
  if (!scenario_path) return {std::move(run), {}};
  ScenarioResult read = ReadScenarioFile(file_system, *scenario_path);
  // A refused file gives no run even when the command line gave all three values.
  if (!read.scenario) return {std::nullopt, std::move(read.error)};
  if (!run.count) run.count = read.scenario->count;
  if (!run.seed) run.seed = read.scenario->seed;
  // Tests for absence, not for false: an explicit false stays over a scenario's true.
  if (!run.recordings) run.recordings = read.scenario->recordings;
  run.scenario = std::move(read.scenario);
  run.sha256 = std::move(read.sha256);
  run.text = std::move(read.text);
  return {std::move(run), {}};
}

}  // namespace kolvento::scenario
