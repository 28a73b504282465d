/*
 * Turns the outcome of one damage into JSON values. A source value comes first, from
 * GeneratedSourceJson or FileSourceJson; AddScenarioToSource may then extend it, and
 * ManifestObject joins it with what the plan says of itself and what the MadeFile records. Keys
 * come out in the order they are set, so the order of the statements is part of the output. No
 * state is kept between calls.
 */
#include "damage/manifest.h"

#include <nlohmann/json.hpp>

namespace kolvento {
namespace {

json::Value Added(const AddedBytes& added) {
  json::Value object = json::Value::object();
  object["offset"] = added.offset;
  object["bytes"] = json::Hex(added.bytes);
  return object;
}

json::Value Verdict(const MadeFile& made) {
  json::Value verdict = json::Value::object();
  verdict["valid"] = !made.violation;
  // A valid file has no rule, entry or offset to give, so its verdict is {"valid":true} alone.
  if (!made.violation) return verdict;
  const ExpectedViolation& v = *made.violation;
  verdict["rule"] = RuleId(v.rule);
  verdict["entry"] = v.entry;
  verdict["offset"] = v.offset;
  return verdict;
}

void AddEdits(const MadeFile& made, json::Value& object) {
  if (!made.changes.empty()) {
    json::Value& changes = object["changes"] = json::Value::array();
    for (const ByteChange& change : made.changes) {
      json::Value& listed = changes.emplace_back(json::Value::object());
      listed["offset"] = change.offset;
      listed["old"] = json::Hex(change.old_bytes);
      listed["new"] = json::Hex(change.new_bytes);
    }
  }
  // Presence is tested, not the value, so a cut at 0 is still listed.
  if (made.cut) object["cut"] = *made.cut;
  if (made.inserted) object["inserted"] = Added(*made.inserted);
  if (made.appended) object["appended"] = Added(*made.appended);
}

}  // namespace

json::Value GeneratedSourceJson(std::uint32_t seed, int count, std::optional<RunPart> part, OutputMode format) {
  json::Value source = json::Value::object();
  source["seed"] = seed;
  source["count"] = count;
  source["mode"] = format == OutputMode::kPlain ? "plain" : "recordings";
  if (part) {
    json::Value of = json::Value::object();
    of["index"] = part->index;
    of["of"] = part->count;
    source["part"] = std::move(of);
  }
  return source;
}

json::Value FileSourceJson(std::string_view sha256) {
  json::Value source = json::Value::object();
  source["sha256"] = sha256;
  return source;
}

void AddScenarioToSource(json::Value& source, std::string_view scenario_sha256, std::optional<std::uint32_t> seed) {
  json::Value with = json::Value::object();
  // Rebuilt key by key because a key set on an existing object would land at the end:
  // {"seed":7,"count":100} becomes {"seed":7,"scenario_sha256":...,"count":100}. A source that
  // already has a seed keeps it, and the `seed` argument is then ignored.
  const bool generated = source.contains("seed");
  for (auto& [key, value] : source.items()) {
    with[key] = value;
    if (key == "seed") with["scenario_sha256"] = scenario_sha256;
  }
  if (!generated) {
    with["scenario_sha256"] = scenario_sha256;
    if (seed) with["seed"] = *seed;
  }
  source = std::move(with);
}

json::Value ManifestObject(std::string_view name, const json::Value& source, std::string_view damage,
                           const DamagePlan& plan, const MadeFile& made) {
  json::Value object = json::Value::object();
  json::AddName(object, "name", name);
  object["source"] = source;
  object["damage"] = damage;
  if (made.violation) {
    object["rule"] = RuleId(made.violation->rule);
    object["entry"] = made.violation->entry;
    object["offset"] = made.violation->offset;
  } else {
    object["rule"] = "valid";
  }
  object["size"] = made.size;
  // A plan can decline to have its edits listed; what Describe adds then stands directly after the
  // size.
  if (plan.ListsEdits()) AddEdits(made, object);
  plan.Describe(object);
  object["verdict"] = Verdict(made);
  return object;
}

}  // namespace kolvento
