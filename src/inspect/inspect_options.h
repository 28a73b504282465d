#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/record_export.h"

namespace kolvento {

struct InspectOptions {
  std::vector<std::string> files;              // "-" is the standard input
  std::optional<ExportFormat> export_format;   // --csv or --json
  std::optional<std::string> output;           // the export's file; standard output when absent
  std::optional<std::string> wav_directory;    // --extract-wav
  bool pcm = false;                            // the extracted recordings as 16-bit PCM
  bool absolute_paths = false;                 // the extraction's labels name the recordings by absolute paths
  bool verdict_json = false;                   // --verdict json: a JSON verdict per file on stdout
  bool summary_json = false;                   // --summary json: the verdict and the file's aggregates
  std::optional<std::string> report;           // --report: a page about the file; "-" is the standard output
  std::size_t report_recordings = 5;           // the recordings the page shows, from the first
  std::optional<std::string> scenario_path;    // --scenario: judge the files against it
  std::optional<std::uint32_t> seed;           // --seed: the scenario's run, for its population
  std::optional<std::string> provenance_path;  // --provenance: the scenario and the seed, from how the files were made
  bool quiet = false;
  bool show_help = false;
  bool show_version = false;
};

struct ParsedInspectOptions {
  std::optional<InspectOptions> options;  // absent on bad usage
  std::string error;                      // one line: what was wrong
};

ParsedInspectOptions ParseInspectOptions(std::span<const std::string_view> args);

std::string InspectHelpText();

}  // namespace kolvento
