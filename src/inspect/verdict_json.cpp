#include "inspect/verdict_json.h"

#include <nlohmann/json.hpp>

#include "json/json_writer.h"

namespace kolvento {
namespace {

json::Value VerdictOf(std::string_view file) {
  json::Value verdict = json::Value::object();
  json::AddName(verdict, "file", file);
  return verdict;
}

}  // namespace

std::string VerdictJson(std::string_view file, const WalkResult& walk) {
  if (walk.end != WalkEnd::kValid && walk.end != WalkEnd::kViolation) {
    return UnreadableVerdictJson(file, walk.failure.message());
  }
  json::Value verdict = VerdictOf(file);
  if (walk.end == WalkEnd::kValid) {
    verdict["valid"] = true;
    verdict["format"] = walk.format == OutputMode::kPlain ? "plain" : "recordings";
    verdict["entries"] = walk.entries;
    return json::Line(verdict);
  }
  const Violation& violation = *walk.violation;
  verdict["valid"] = false;
  verdict["rule"] = RuleId(violation.rule);
  verdict["entry"] = violation.entry;
  verdict["offset"] = violation.offset;
  verdict["message"] = DescribeViolation(violation);
  return json::Line(verdict);
}

std::string UnreadableVerdictJson(std::string_view file, std::string_view message) {
  json::Value verdict = VerdictOf(file);
  verdict["valid"] = false;
  verdict["rule"] = nullptr;
  verdict["message"] = message;
  return json::Line(verdict);
}

}  // namespace kolvento
