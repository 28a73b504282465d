#pragma once

#include <cstdint>
#include <string>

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

struct Violation {
  Rule rule;
  std::uint64_t entry;   // the entry's place among the file's entries, from 1
  std::uint64_t offset;  // file offset of the first byte that breaks the rule
  std::string message;   // what is wrong, in Polish, with the values found
};

// A byte as the messages show it: "0x41".
std::string Hex(std::uint8_t byte);

// One line: "wpis 3, bajt 1594: pole number zawiera znak inny niż cyfra (0x41)".
std::string DescribeViolation(const Violation& violation);

}  // namespace kolvento
