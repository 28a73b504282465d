#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "callfile/violation.h"

namespace kolvento {

struct DamageOptions {
  // The source: a file, or the file kolvento-cli makes for a seed and count.
  std::optional<std::string> from;
  std::optional<std::uint32_t> seed;
  std::optional<int> count;
  bool recordings = false;
  // The scenario the source was made under, or is to be made under.
  std::optional<std::string> scenario_path;
  // How the source was made (kolvento-cli --provenance), in place of the
  // seed, count, recordings and scenario.
  std::optional<std::string> provenance_path;

  std::optional<Rule> rule;
  std::optional<std::uint64_t> entry;  // from 1; drawn with entry_seed when absent
  std::uint32_t entry_seed = 0;
  std::optional<std::string> output;            // with --rule
  std::optional<std::string> corpus_directory;  // --all

  bool list_rules = false;
  bool show_help = false;
  bool show_version = false;
};

struct ParsedDamageOptions {
  std::optional<DamageOptions> options;  // absent on bad usage
  std::string error;                     // one line: what was wrong
};

ParsedDamageOptions ParseDamageOptions(std::span<const std::string_view> args);

std::string DamageHelpText();

}  // namespace kolvento
