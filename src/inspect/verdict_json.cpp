#include "inspect/verdict_json.h"

#include "inspect/record_export.h"

namespace kolvento {

std::string VerdictJson(std::string_view file, const WalkResult& walk) {
  const std::string head = "{\"file\":" + JsonString(file);
  if (walk.end == WalkEnd::kValid) {
    return head + R"(,"valid":true,"format":")" + (walk.format == OutputMode::kPlain ? "plain" : "recordings") +
           R"(","entries":)" + std::to_string(walk.entries) + "}\n";
  }
  if (walk.end != WalkEnd::kViolation) return UnreadableVerdictJson(file, walk.failure.message());
  const Violation& violation = *walk.violation;
  return head + R"(,"valid":false,"rule":)" + JsonString(RuleId(violation.rule)) +
         ",\"entry\":" + std::to_string(violation.entry) + ",\"offset\":" + std::to_string(violation.offset) +
         ",\"message\":" + JsonString(DescribeViolation(violation)) + "}\n";
}

std::string UnreadableVerdictJson(std::string_view file, std::string_view message) {
  return "{\"file\":" + JsonString(file) + R"(,"valid":false,"rule":null,"message":)" + JsonString(message) + "}\n";
}

}  // namespace kolvento
