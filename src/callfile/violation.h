#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "l10n/messages.h"

namespace kolvento {

// The promises of the two call file formats, one per way a file can break
// them. The reader of a file stops at the first broken one.
enum class Rule {
  kIncompleteRecord,        // the file ends inside a 512-byte record
  kReservedByte,            // a byte that no field covers is not zero
  kKindRange,               // kind is not 0..3
  kKindWithoutRecording,    // kind 2 or 3 in the file with recordings
  kTextLength,              // a text field's length byte exceeds its capacity
  kTextDigit,               // a text field holds a character that is not 0..9
  kTextPadding,             // a byte after a text field's characters is not zero
  kFieldLength,             // code2, code3, opt_code4 or odd_code4 of the wrong length
  kNumberShape,             // number is not "19"+3, 9 digits, or "00"+11
  kFieldForKind,            // a field is filled or empty against what its kind says
  kValueRange,              // value480, value999 or odd_digit out of its range
  kValueCopy,               // value999_copy differs from value999
  kTimestampRange,          // not a date from 2001-01-01 to 2010-12-28
  kTimestampMinute,         // not a whole minute
  kTimestampDay,            // a day after the 28th of its month
  kTimestampRounding,       // a whole minute, but not rounded as the files carry it
  kRecordingLengthInPlain,  // recording_length is not 0 in the plain file
  kRecordingLength,         // recording_length is not what the number's recording takes
  kRecordingHeader,         // the recording's 46-byte WAV header is not the one it must be
  kRecordingSamples,        // a sample differs from the built-in clip of its digit
  kIncompleteRecording,     // the file ends inside a recording

  // A scenario's promises, checked only against a scenario. Its [time] puts
  // its span, step and weights in place of the range, whole minutes and days
  // to the 28th; its [numbers] its patterns in place of the three shapes.
  kScenarioTimeWindow,        // the timestamp is outside the scenario's span
  kScenarioTimeStep,          // not a whole step (minute, second or millisecond)
  kScenarioTimeWeight,        // an hour of the day or a day of the week of weight 0
  kScenarioKindWeight,        // a kind of weight 0
  kScenarioNumberPattern,     // the number is made by no pattern of positive weight
  kScenarioNumberDigit,       // a digit where a pattern has '#' is not one of its digits
  kScenarioOrder,             // earlier than the call before it, in chronological order
  kScenarioPopulationSize,    // more distinct numbers than the population
  kScenarioPopulationMember,  // a number outside the population its seed draws
};

inline constexpr std::size_t kRuleCount = 21;
inline constexpr std::size_t kScenarioRuleCount = 9;

// Each rule's stable, readable name: kolvento-inspect --verdict json prints
// it, kolvento-damage takes it, and importers' test suites outside the
// project compare it, so an id never changes once given.
struct RuleName {
  Rule rule;
  std::string_view id;
  std::string_view summary;  // one line, a message of the catalog (N_), shown through Tr
};

inline constexpr std::array<RuleName, kRuleCount> kRuleNames = {{
    {Rule::kIncompleteRecord, "incomplete-record", N_("the file ends inside a 512-byte record")},
    {Rule::kReservedByte, "reserved-byte-not-zero",
     N_("a reserved byte of the record (outside the fields) is not zero")},
    {Rule::kKindRange, "kind-out-of-range", N_("the kind field is outside 0..3")},
    {Rule::kKindWithoutRecording, "kind-without-recording", N_("kind 2 or 3 in the file with recordings")},
    {Rule::kTextLength, "text-length-over-capacity", N_("a text field's length is above its capacity")},
    {Rule::kTextDigit, "text-not-digit", N_("a text field holds a character other than a digit")},
    {Rule::kTextPadding, "text-padding-not-zero", N_("a byte after a text field's text is not zero")},
    {Rule::kFieldLength, "field-length", N_("code2, code3, opt_code4 or odd_code4 has the wrong number of digits")},
    // NOLINTNEXTLINE(modernize-raw-string-literal): a plain literal, which xgettext reads
    {Rule::kNumberShape, "number-shape", N_("number is not \"19\" and 3 digits, 9 digits, nor \"00\" and 11 digits")},
    {Rule::kFieldForKind, "field-for-kind", N_("a field filled or empty against the call's kind")},
    {Rule::kValueRange, "value-out-of-range", N_("value480, value999 or odd_digit outside its range")},
    {Rule::kValueCopy, "value-copy-mismatch", N_("value999_copy differs from value999")},
    {Rule::kTimestampRange, "timestamp-out-of-range", N_("the timestamp is not a date from 2001-01-01 to 2010-12-28")},
    {Rule::kTimestampMinute, "timestamp-not-whole-minute", N_("the timestamp is not a whole minute")},
    {Rule::kTimestampDay, "timestamp-day-after-28", N_("the timestamp falls after the 28th day of its month")},
    {Rule::kTimestampRounding, "timestamp-rounding",
     N_("a whole minute, but not the same binary64 number as that minute's value")},
    {Rule::kRecordingLengthInPlain, "recording-length-in-plain",
     N_("recording_length other than 0 in the file without recordings")},
    {Rule::kRecordingLength, "recording-length-mismatch",
     N_("recording_length other than the length of the number's recording")},
    {Rule::kRecordingHeader, "recording-header", N_("the recording's 46-byte WAV header is not what it must be")},
    {Rule::kRecordingSamples, "recording-samples", N_("a sample differs from its digit's built-in recording")},
    {Rule::kIncompleteRecording, "incomplete-recording", N_("the file ends inside a recording")},
}};

// The rules a scenario adds, each with its own id, after those of the formats.
inline constexpr std::array<RuleName, kScenarioRuleCount> kScenarioRuleNames = {{
    {Rule::kScenarioTimeWindow, "scenario-time-window", N_("the timestamp is outside the scenario's span of time")},
    {Rule::kScenarioTimeStep, "scenario-time-step", N_("the timestamp is not a whole step of the scenario")},
    {Rule::kScenarioTimeWeight, "scenario-time-weight",
     N_("the call falls in an hour or on a day of the week that the scenario gives weight 0")},
    {Rule::kScenarioKindWeight, "scenario-kind-weight", N_("a kind that the scenario gives weight 0")},
    {Rule::kScenarioNumberPattern, "scenario-number-pattern",
     N_("the number is made by no pattern of the scenario of positive weight")},
    {Rule::kScenarioNumberDigit, "scenario-number-digit",
     N_("a digit in a place of '#' that is not one of the scenario's digits")},
    {Rule::kScenarioOrder, "scenario-order", N_("a call earlier than the one before it, in chronological order")},
    {Rule::kScenarioPopulationSize, "scenario-population-size",
     N_("more distinct numbers than the scenario's population")},
    {Rule::kScenarioPopulationMember, "scenario-population-member",
     N_("a number that is not in the population that the seed draws")},
}};

// Each table lists its rules once, in the order of the enum.
constexpr bool RuleNamesInOrder() {
  for (std::size_t i = 0; i < kRuleNames.size(); ++i) {
    if (static_cast<std::size_t>(kRuleNames[i].rule) != i) return false;
  }
  for (std::size_t i = 0; i < kScenarioRuleNames.size(); ++i) {
    if (static_cast<std::size_t>(kScenarioRuleNames[i].rule) != kRuleCount + i) return false;
  }
  return static_cast<std::size_t>(Rule::kIncompleteRecording) + 1 == kRuleCount &&
         static_cast<std::size_t>(Rule::kScenarioPopulationMember) + 1 == kRuleCount + kScenarioRuleCount;
}
static_assert(RuleNamesInOrder());

constexpr const RuleName& NameOf(Rule rule) {
  const auto i = static_cast<std::size_t>(rule);
  return i < kRuleCount ? kRuleNames[i] : kScenarioRuleNames[i - kRuleCount];
}

constexpr std::string_view RuleId(Rule rule) { return NameOf(rule).id; }

// The rule of the formats that an id names; none for an unknown id, and for
// a scenario's rule.
std::optional<Rule> RuleFromId(std::string_view id);
// The rule, of the formats or of a scenario, that an id names.
std::optional<Rule> AnyRuleFromId(std::string_view id);
constexpr bool IsScenarioRule(Rule rule) { return static_cast<std::size_t>(rule) >= kRuleCount; }
// Whether a scenario's table stands in for this rule of the default law (its
// [time] for the span, whole minutes and days to the 28th, its [numbers] for
// the three shapes), so that a file made under a scenario may break it and
// still be sound under that scenario.
constexpr bool ScenarioMayReplace(Rule rule) {
  return rule == Rule::kTimestampRange || rule == Rule::kTimestampMinute || rule == Rule::kTimestampDay ||
         rule == Rule::kNumberShape;
}

struct Violation {
  Rule rule;
  std::uint64_t entry;   // the entry's place among the file's entries, from 1
  std::uint64_t offset;  // file offset of the first byte that breaks the rule
  std::string message;   // what is wrong, in the user's language, with the values found
};

// A byte as the messages show it: "0x41".
std::string Hex(std::uint8_t byte);

// One line, in the user's language: "entry 3, byte 1594: field number holds a
// character other than a digit (0x41)".
std::string DescribeViolation(const Violation& violation);

}  // namespace kolvento
