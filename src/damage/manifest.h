#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "damage/damage_pass.h"
#include "damage/damage_plan.h"
#include "json/json_writer.h"
#include "synthesis/run_part.h"

// The manifest says of each damaged file what was done to it and what a
// correct reader must say of it, one JSON object per file:
//
//   {"name":"value-copy-mismatch.XR6","source":{"seed":7,"count":100,"mode":"plain"},
//    "damage":"value-copy-mismatch","rule":"value-copy-mismatch","entry":3,"offset":1162,
//    "changes":[{"offset":1162,"old":"00","new":"01"}],
//    "verdict":{"valid":false,"rule":"value-copy-mismatch","entry":3,"offset":1162}}
//
// The verdict comes from the damage as it was made, never from reading the
// result back, so a reader can be tested against it. A name that is not
// UTF-8 is carried as json::AddName does, with "name_hex" after it.
namespace kolvento {

// The "source" of a file that kolvento-cli makes from a seed: of the whole
// run, or of one part of it (a "part" after the mode).
json::Value GeneratedSourceJson(std::uint32_t seed, int count, std::optional<RunPart> part, OutputMode format);
// The "source" of a given file, by its SHA-256.
json::Value FileSourceJson(std::string_view sha256);
// Adds the scenario a source follows, by the SHA-256 of its file: beside
// the seed of a generated source, after the digest of a file (with the seed
// of the file's run, when known).
void AddScenarioToSource(json::Value& source, std::string_view scenario_sha256, std::optional<std::uint32_t> seed);

// One manifest object; json::Line writes it.
json::Value ManifestObject(std::string_view name, const json::Value& source, std::string_view damage,
                           const DamagePlan& plan, const MadeFile& made);

}  // namespace kolvento
