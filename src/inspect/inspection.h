#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conformance/population_index.h"
#include "inspect/inspect_options.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "scenario/scenario.h"

namespace kolvento {

// The scenario the files are judged against, as the command line and its
// file settle it.
struct JudgingScenario {
  std::optional<scenario::Scenario> scenario;  // none: the default law
  std::string sha256;                          // of its file
  std::optional<std::uint32_t> seed;           // the command line's, or the scenario's
  std::optional<PopulationIndex> population;   // the seed's, when the scenario has one

  const PopulationIndex* population_or_null() const { return population ? &*population : nullptr; }
};

// What every part of one run of the inspector shares.
struct Inspection {
  const InspectOptions& options;
  FileSystem& file_system;
  Console& console;
  const std::function<int()>& stop_signal;
  JudgingScenario judging;
  bool all_valid = true;      // no file broke a rule, none was unreadable, every result was written
  bool write_failed = false;  // a write of an entry's results failed: no fault of the input

  bool stopped() const { return stop_signal() != 0; }
  // "PATH: error: WHAT" on standard error; the run is then not valid.
  void Error(std::string_view path, std::string_view what);
};

}  // namespace kolvento
