#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run/generation_run.h"

namespace kolvento::cli {

// The terminal front end's range of counts: far beyond the window's, in the
// same flat memory.
inline constexpr int kMaxCliCount = 1'000'000'000;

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

ParsedOptions ParseOptions(std::span<const std::string_view> args);

std::string HelpText();

}  // namespace kolvento::cli
