#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "run/generation_run.h"
#include "scenario/scenario.h"

namespace kolvento::cli {

struct CliOptions {
  RunSettings settings;
  bool quiet = false;
  bool show_help = false;
  bool show_version = false;
  std::string scenario_path;  // --scenario; empty without one
  bool print_scenario = false;
  // Whether the command line gave the count and the file (the seed is given
  // when settings.seed is): a scenario settles what it did not.
  bool count_given = false;
  bool mode_given = false;
};

struct ParsedOptions {
  std::optional<CliOptions> options;  // absent on bad usage
  std::string error;                  // one line: what was wrong and what is accepted
};

ParsedOptions ParseOptions(std::span<const std::string_view> args);

// Reads the scenario of --scenario, when there is one, into
// options.settings, with its file's SHA-256: its count, seed and recordings
// where the command line gave none. Returns the one line that refuses it (a
// file that cannot be read; a problem in it, as FILE:LINE:COLUMN: what), or
// the command line's own problem that the scenario did not settle (--part
// with no seed from either), or nothing.
std::optional<std::string> ApplyScenario(CliOptions& options, FileSystem& file_system);

// The scenario a run of `options` follows, as --print-scenario shows it: the
// file's laws with the count, the seed (when known before the run) and the
// recordings the run takes.
scenario::Scenario ScenarioInEffect(const CliOptions& options);

std::string HelpText();

}  // namespace kolvento::cli
