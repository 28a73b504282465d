#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "scenario/scenario.h"

namespace kolvento::scenario {

// What a command line gave of a run: each part absent that it left to a
// scenario.
struct RunAsked {
  std::optional<std::int64_t> count;
  std::optional<std::uint32_t> seed;
  std::optional<bool> recordings;
};

// The scenario of a run and the count, seed and recordings in effect: the
// command line's where it gave them, else the scenario's, else none.
struct RunInEffect {
  std::optional<Scenario> scenario;  // none without a scenario file
  std::string sha256;                // of its file
  std::string text;                  // its file, whole
  std::optional<std::int64_t> count;
  std::optional<std::uint32_t> seed;
  std::optional<bool> recordings;
};

struct MergedRun {
  std::optional<RunInEffect> run;  // none when the scenario file is refused
  std::string error;               // why, in one line naming the place in the file
};

// The one merge of a scenario with a command line, for every tool that takes
// --scenario: reads and checks the file at `scenario_path` whole (none: no
// scenario, and `asked` is the run), and fills in from it what `asked` left
// out. Each tool takes of the run what it needs: the inspector the seed, the
// damage tool's generated source all three.
MergedRun MergeScenario(FileSystem& file_system, const std::optional<std::string>& scenario_path,
                        const RunAsked& asked);

}  // namespace kolvento::scenario
