#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvento {

// The promises of the two call file formats, one per way a file can break
// them. A walk over a file stops at the first broken one.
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
};

inline constexpr std::size_t kRuleCount = 21;

// Each rule's stable, readable name: kolvento-inspect --verdict json prints
// it, kolvento-damage takes it, and importers' test suites outside the
// project compare it, so an id never changes once given.
struct RuleName {
  Rule rule;
  std::string_view id;
  std::string_view summary;  // one line, in Polish
};

inline constexpr std::array<RuleName, kRuleCount> kRuleNames = {{
    {Rule::kIncompleteRecord, "incomplete-record", "plik kończy się w środku 512-bajtowego rekordu"},
    {Rule::kReservedByte, "reserved-byte-not-zero", "bajt zastrzeżony rekordu (poza polami) nie jest zerem"},
    {Rule::kKindRange, "kind-out-of-range", "pole kind spoza 0..3"},
    {Rule::kKindWithoutRecording, "kind-without-recording", "rodzaj 2 albo 3 w pliku z nagraniami"},
    {Rule::kTextLength, "text-length-over-capacity", "długość pola tekstowego większa niż jego pojemność"},
    {Rule::kTextDigit, "text-not-digit", "pole tekstowe zawiera znak inny niż cyfra"},
    {Rule::kTextPadding, "text-padding-not-zero", "bajt za tekstem pola tekstowego nie jest zerem"},
    {Rule::kFieldLength, "field-length", "code2, code3, opt_code4 albo odd_code4 ma złą liczbę cyfr"},
    {Rule::kNumberShape, "number-shape", R"(number to nie "19" i 3 cyfry, 9 cyfr ani "00" i 11 cyfr)"},
    {Rule::kFieldForKind, "field-for-kind", "pole wypełnione albo puste wbrew rodzajowi rozmowy"},
    {Rule::kValueRange, "value-out-of-range", "value480, value999 albo odd_digit poza swoim zakresem"},
    {Rule::kValueCopy, "value-copy-mismatch", "value999_copy różni się od value999"},
    {Rule::kTimestampRange, "timestamp-out-of-range", "znacznik czasu nie jest datą od 2001-01-01 do 2010-12-28"},
    {Rule::kTimestampMinute, "timestamp-not-whole-minute", "znacznik czasu nie jest pełną minutą"},
    {Rule::kTimestampDay, "timestamp-day-after-28", "znacznik czasu wypada po 28. dniu miesiąca"},
    {Rule::kTimestampRounding, "timestamp-rounding",
     "pełna minuta, ale nie ta sama liczba binary64, co zapis tej minuty"},
    {Rule::kRecordingLengthInPlain, "recording-length-in-plain", "recording_length różne od 0 w pliku bez nagrań"},
    {Rule::kRecordingLength, "recording-length-mismatch", "recording_length inne niż długość nagrania numeru"},
    {Rule::kRecordingHeader, "recording-header", "46-bajtowy nagłówek WAV nagrania nie jest taki, jaki musi być"},
    {Rule::kRecordingSamples, "recording-samples", "próbka różni się od wbudowanego nagrania swojej cyfry"},
    {Rule::kIncompleteRecording, "incomplete-recording", "plik kończy się w środku nagrania"},
}};

// The table lists every rule once, in the order of the enum.
constexpr bool RuleNamesInOrder() {
  for (std::size_t i = 0; i < kRuleNames.size(); ++i) {
    if (static_cast<std::size_t>(kRuleNames[i].rule) != i) return false;
  }
  return static_cast<std::size_t>(Rule::kIncompleteRecording) + 1 == kRuleCount;
}
static_assert(RuleNamesInOrder());

constexpr std::string_view RuleId(Rule rule) { return kRuleNames[static_cast<std::size_t>(rule)].id; }

// The rule an id names; none for an unknown id.
std::optional<Rule> RuleFromId(std::string_view id);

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
