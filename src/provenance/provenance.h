#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "callfile/output_mode.h"
#include "platform/file_system.h"
#include "synthesis/run_part.h"

// How a call file was made, written beside it by kolvento-cli --provenance
// and read back by kolvento-inspect and kolvento-damage in place of the
// scenario and the seed (docs/schemas/provenance.schema.json):
//
//   {"program":"kolvento-cli","version":"0.1.0","seed":42,"count":1000,
//    "part":{"index":2,"of":3},"mode":"plain",
//    "scenario":{"sha256":"25141d...","text":"[time]\nfrom = ..."}}
//
// "part" and "scenario" are null for a whole run and for the default law.
// The scenario is carried whole, as its file's text, so that the provenance
// alone makes the file again; its SHA-256 is that of the text's bytes.
namespace kolvento::provenance {

struct ScenarioSource {
  std::string sha256;  // 64 lowercase hex digits
  std::string text;    // the scenario file's bytes (UTF-8, as TOML is)
};

struct Provenance {
  std::string version;  // of the program that made the file
  std::uint32_t seed = 0;
  std::int64_t count = 0;  // the run's calls, of all its parts
  std::optional<RunPart> part;
  OutputMode mode = OutputMode::kPlain;
  std::optional<ScenarioSource> scenario;
};

// The version of this build, which a provenance it writes carries.
std::string_view BuildVersion();

// The provenance as the one JSON object of its file, with its newline.
std::string ProvenanceText(const Provenance& provenance);

struct ReadResult {
  std::optional<Provenance> provenance;  // empty when refused
  std::string error;                     // why, in one line that starts with the file's name
};

// Reads `text` as a provenance file, `name` standing for it in messages: the
// keys and their types, the ranges, and the scenario's digest against its
// text. Unknown keys are refused, as in a scenario file.
ReadResult ParseProvenance(std::string_view text, std::string_view name);
// Reads the file at `path` (at most kMaxFileBytes), through `file_system`.
ReadResult ReadProvenanceFile(FileSystem& file_system, const std::string& path);

// Room for a scenario of the largest size its reader takes, with every byte
// escaped.
inline constexpr std::size_t kMaxFileBytes = std::size_t{8} << 20;

}  // namespace kolvento::provenance
