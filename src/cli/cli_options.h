#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run/generation_run.h"

namespace kolvento::cli {

struct CliOptions {
  RunSettings settings;
  bool quiet = false;
  bool show_help = false;
  bool show_version = false;
};

struct ParsedOptions {
  std::optional<CliOptions> options;  // absent on bad usage
  std::string error;                  // one line: what was wrong and what is accepted
};

// `recordings_available` says whether this build can write the file with
// recordings; without it, --recordings is refused.
ParsedOptions ParseOptions(std::span<const std::string_view> args, bool recordings_available);

std::string HelpText();

}  // namespace kolvento::cli
