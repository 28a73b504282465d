#include "damage/rule_list.h"

#include <algorithm>

#include "damage/damage_texts.h"
#include "damage/rule_damage.h"
#include "damage/scenario_damage.h"

namespace kolvento {
namespace {

// A column: `text` and spaces up to `width`, or one space after a longer
// text, never cut.
std::string PaddedTo(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size() + 1), ' ');
  return text;
}

}  // namespace

std::string RuleListText() {
  std::string text;
  for (const RuleName& name : kRuleNames) {
    const RuleReach reach = ReachOf(name.rule);
    text += PaddedTo(std::string(name.id), 28);
    text += PaddedTo(texts::Formats(reach.plain, reach.with_recordings), 9);
    // The width of the longest in either language, "entries from 10".
    text += PaddedTo(texts::Entries(reach.first_entry), 17);
    text += Tr(name.summary.data());  // a whole literal, so null-terminated
    text += '\n';
  }
  // A scenario's rules, broken in files made under a scenario (--scenario).
  for (const RuleName& name : kScenarioRuleNames) {
    text += PaddedTo(std::string(name.id), 28);
    text += PaddedTo(texts::Formats(true, true), 9);
    text += PaddedTo(texts::Entries(ScenarioDamage::FirstEntry(name.rule)), 17);
    text += Tr(name.summary.data());
    text += '\n';
  }
  return text;
}

}  // namespace kolvento
