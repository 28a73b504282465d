/*
 * Looks up rules by id with a linear scan of the name tables in violation.h, and words bytes and
 * violations for messages.
 */
#include "callfile/violation.h"

#include "hex/hex.h"
#include "l10n/messages.h"

namespace kolvento {

std::string Hex(std::uint8_t byte) {
  std::string text = "0x";
  AppendHex(byte, text, HexLetters::kUpper);
  return text;
}

std::optional<Rule> RuleFromId(std::string_view id) {
  for (const RuleName& name : kRuleNames) {
    if (name.id == id) return name.rule;
  }
  return std::nullopt;
}

std::optional<Rule> AnyRuleFromId(std::string_view id) {
  if (const std::optional<Rule> rule = RuleFromId(id)) return rule;
  // Reached only by ids that the formats' table lacks, such as "scenario-order".
  for (const RuleName& name : kScenarioRuleNames) {
    if (name.id == id) return name.rule;
  }
  return std::nullopt;
}

std::string DescribeViolation(const Violation& violation) {
  // The std::to_string temporaries live to the end of this full expression, so their c_str()
  // pointers stay valid during the call.
  return FormatMessage(Tr("entry %s, byte %s: %s"), std::to_string(violation.entry).c_str(),
                       std::to_string(violation.offset).c_str(), violation.message.c_str());
}

}  // namespace kolvento
