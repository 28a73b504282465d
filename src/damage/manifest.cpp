#include "damage/manifest.h"

#include "inspect/record_export.h"

namespace kolvento {
namespace {

std::string Hex(const ByteString& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::string Added(const AddedBytes& added) {
  return "{\"offset\":" + std::to_string(added.offset) + R"(,"bytes":")" + Hex(added.bytes) + "\"}";
}

std::string Verdict(const MadeFile& made) {
  if (!made.violation) return "{\"valid\":true}";
  const ExpectedViolation& v = *made.violation;
  return R"({"valid":false,"rule":)" + JsonString(RuleId(v.rule)) + ",\"entry\":" + std::to_string(v.entry) +
         ",\"offset\":" + std::to_string(v.offset) + "}";
}

std::string Edits(const MadeFile& made) {
  std::string text;
  if (!made.changes.empty()) {
    text += ",\"changes\":[";
    for (std::size_t i = 0; i < made.changes.size(); ++i) {
      const ByteChange& change = made.changes[i];
      text += (i == 0 ? "{\"offset\":" : ",{\"offset\":") + std::to_string(change.offset) + R"(,"old":")" +
              Hex(change.old_bytes) + R"(","new":")" + Hex(change.new_bytes) + "\"}";
    }
    text += "]";
  }
  if (made.cut) text += ",\"cut\":" + std::to_string(*made.cut);
  if (made.inserted) text += ",\"inserted\":" + Added(*made.inserted);
  if (made.appended) text += ",\"appended\":" + Added(*made.appended);
  return text;
}

}  // namespace

std::string GeneratedSourceJson(std::uint32_t seed, int count, OutputMode format) {
  return "{\"seed\":" + std::to_string(seed) + ",\"count\":" + std::to_string(count) + R"(,"mode":")" +
         (format == OutputMode::kPlain ? "plain" : "recordings") + "\"}";
}

std::string FileSourceJson(std::string_view sha256) { return R"({"sha256":")" + std::string(sha256) + "\"}"; }

std::string ManifestObject(std::string_view name, std::string_view source_json, std::string_view damage,
                           const DamagePlan& plan, const MadeFile& made) {
  std::string text =
      "{\"name\":" + JsonString(name) + ",\"source\":" + std::string(source_json) + ",\"damage\":" + JsonString(damage);
  if (made.violation) {
    text += ",\"rule\":" + JsonString(RuleId(made.violation->rule)) +
            ",\"entry\":" + std::to_string(made.violation->entry) +
            ",\"offset\":" + std::to_string(made.violation->offset);
  } else {
    text += R"(,"rule":"valid")";
  }
  text += ",\"size\":" + std::to_string(made.size);
  if (plan.ListsEdits()) text += Edits(made);
  text += plan.Describe();
  return text + ",\"verdict\":" + Verdict(made) + "}";
}

}  // namespace kolvento
