#include "callfile/record_check.h"

#include <string>
#include <string_view>
#include <vector>

#include "callfile/recording_format.h"
#include "l10n/messages.h"

namespace kolvento {
namespace {

struct ReservedRange {
  std::size_t begin;
  std::size_t end;
};

// Every byte of the record that no field covers.
constexpr ReservedRange kReservedRanges[] = {
    {0, layout::kKind},
    {layout::kKind + 1, layout::kTimestamp},
    {layout::kTimestamp + 8, layout::kCode2.offset},
    {layout::kValue999Copy + 2, layout::kOddDigit},
    {layout::kOddDigit + 1, layout::kRecordingLength},
    {layout::kRecordingLength + 4, layout::kRecordSize},
};

struct NamedText {
  const char* name;
  layout::TextFieldSpan span;
};

constexpr NamedText kCode2{"code2", layout::kCode2};
constexpr NamedText kCode3{"code3", layout::kCode3};
constexpr NamedText kNumber{"number", layout::kNumber};
constexpr NamedText kOptCode4{"opt_code4", layout::kOptCode4};
constexpr NamedText kOddCode4{"odd_code4", layout::kOddCode4};

constexpr std::uint16_t kValue480Limit = 480;
constexpr std::uint16_t kValue999Limit = 999;
constexpr std::uint8_t kOddDigitLimit = 10;

// Collects the record's broken promises and keeps the one nearest its start,
// so the report does not depend on the order the checks run in.
class Findings {
 public:
  Findings(std::uint64_t record_offset, std::uint64_t entry) : record_offset_(record_offset), entry_(entry) {}

  void Add(Rule rule, std::size_t offset_in_record, std::string message) {
    const std::uint64_t offset = record_offset_ + offset_in_record;
    if (first_ && first_->offset <= offset) return;
    first_ = Violation{rule, entry_, offset, std::move(message)};
  }
  std::optional<Violation> first() && { return std::move(first_); }

 private:
  std::uint64_t record_offset_;
  std::uint64_t entry_;
  std::optional<Violation> first_;
};

// The TextField encoding: a length within capacity, digits only, zeros after.
// Returns the text when the field is sound.
std::optional<std::string_view> CheckTextField(const CallRecord& record, const NamedText& field, Findings& findings) {
  const std::span<const std::uint8_t> bytes = record.bytes().subspan(field.span.offset, field.span.size());
  const std::size_t length = bytes[0];
  const std::string name = field.name;
  if (length > field.span.capacity) {
    findings.Add(
        Rule::kTextLength, field.span.offset,
        FormatMessage(Tr("field %s has the length %zu, but room for %zu"), name.c_str(), length, field.span.capacity));
    return std::nullopt;
  }
  bool sound = true;
  for (std::size_t i = 1; i <= length; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') {
      findings.Add(
          Rule::kTextDigit, field.span.offset + i,
          FormatMessage(Tr("field %s holds a character other than a digit (%s)"), name.c_str(), Hex(bytes[i]).c_str()));
      sound = false;
      break;
    }
  }
  for (std::size_t i = length + 1; i < bytes.size(); ++i) {
    if (bytes[i] != 0) {
      findings.Add(Rule::kTextPadding, field.span.offset + i,
                   FormatMessage(Tr("field %s has a byte other than zero after its text (%s)"), name.c_str(),
                                 Hex(bytes[i]).c_str()));
      sound = false;
      break;
    }
  }
  if (!sound) return std::nullopt;
  return record.text(field.span);
}

void ExpectLength(std::string_view text, std::size_t wanted, const NamedText& field, Findings& findings) {
  if (text.size() == wanted) return;
  findings.Add(Rule::kFieldLength, field.span.offset,
               FormatMessage(Tr("field %s has %zu digits, but should have %zu"), std::string(field.name).c_str(),
                             text.size(), wanted));
}

// The three shapes: "19" and 3 digits, 9 digits, "00" and 11 digits.
void CheckNumberShape(std::string_view number, Findings& findings) {
  const std::size_t at = layout::kNumber.offset;
  const auto wrong_prefix = [&](std::string_view prefix) {
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (number[i] != prefix[i]) {
        findings.Add(Rule::kNumberShape, at + 1 + i,
                     FormatMessage(Tr("field number has %zu digits, but does not begin with %s"), number.size(),
                                   std::string(prefix).c_str()));
        return;
      }
    }
  };
  switch (number.size()) {
    case 5:
      wrong_prefix("19");
      return;
    case 9:
      return;
    case 13:
      wrong_prefix("00");
      return;
    default:
      findings.Add(
          Rule::kNumberShape, at,
          FormatMessage(
              Tr("field number has %zu digits; a number has 5 digits (from 19), 9 digits or 13 digits (from 00)"),
              number.size()));
  }
}

void CheckReserved(const CallRecord& record, Findings& findings) {
  const auto bytes = record.bytes();
  for (const ReservedRange& range : kReservedRanges) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
      if (bytes[i] != 0) {
        findings.Add(Rule::kReservedByte, i,
                     FormatMessage(Tr("reserved byte %zu of the record is not zero (%s)"), i, Hex(bytes[i]).c_str()));
        break;
      }
    }
  }
}

void CheckTexts(const CallRecord& record, const CallKind* kind, Findings& findings) {
  if (const auto code2 = CheckTextField(record, kCode2, findings)) ExpectLength(*code2, 2, kCode2, findings);
  if (const auto code3 = CheckTextField(record, kCode3, findings)) ExpectLength(*code3, 3, kCode3, findings);
  if (const auto number = CheckTextField(record, kNumber, findings)) CheckNumberShape(*number, findings);
  if (const auto opt = CheckTextField(record, kOptCode4, findings); opt && !opt->empty()) {
    ExpectLength(*opt, 4, kOptCode4, findings);
  }
  if (const auto odd = CheckTextField(record, kOddCode4, findings); odd && kind) {
    if (IsOddKind(*kind) && odd->empty()) {
      findings.Add(
          Rule::kFieldForKind, kOddCode4.span.offset,
          FormatMessage(Tr("field odd_code4 must have 4 digits for kind %d, but is empty"), KindNumber(*kind)));
    } else if (IsOddKind(*kind)) {
      ExpectLength(*odd, 4, kOddCode4, findings);
    } else if (!odd->empty()) {
      findings.Add(Rule::kFieldForKind, kOddCode4.span.offset,
                   FormatMessage(Tr("field odd_code4 must be empty for kind %d"), KindNumber(*kind)));
    }
  }
}

void CheckValues(const CallRecord& record, const CallKind* kind, Findings& findings) {
  const std::uint16_t value480 = record.u16(layout::kValue480);
  if (value480 >= kValue480Limit) {
    findings.Add(Rule::kValueRange, layout::kValue480,
                 FormatMessage(Tr("field %s has the value %d, allowed %d to %d"), "value480", int{value480}, 0,
                               kValue480Limit - 1));
  }
  const std::uint16_t value999 = record.u16(layout::kValue999);
  const std::uint16_t copy = record.u16(layout::kValue999Copy);
  const std::uint8_t odd_digit = record.u8(layout::kOddDigit);
  if (kind) {
    if (CarriesValue999(*kind) && value999 >= kValue999Limit) {
      findings.Add(Rule::kValueRange, layout::kValue999,
                   FormatMessage(Tr("field %s has the value %d, allowed %d to %d"), "value999", int{value999}, 0,
                                 kValue999Limit - 1));
    } else if (!CarriesValue999(*kind) && value999 != 0) {
      findings.Add(
          Rule::kFieldForKind, layout::kValue999,
          FormatMessage(Tr("field %s must be 0 for kind %d, but is %d"), "value999", KindNumber(*kind), int{value999}));
    }
    if (IsOddKind(*kind) && odd_digit >= kOddDigitLimit) {
      findings.Add(Rule::kValueRange, layout::kOddDigit,
                   FormatMessage(Tr("field %s has the value %d, allowed %d to %d"), "odd_digit", int{odd_digit}, 0,
                                 kOddDigitLimit - 1));
    } else if (!IsOddKind(*kind) && odd_digit != 0) {
      findings.Add(Rule::kFieldForKind, layout::kOddDigit,
                   FormatMessage(Tr("field %s must be 0 for kind %d, but is %d"), "odd_digit", KindNumber(*kind),
                                 int{odd_digit}));
    }
  }
  if (copy != value999) {
    findings.Add(Rule::kValueCopy, layout::kValue999Copy,
                 FormatMessage(Tr("field value999_copy (%d) differs from value999 (%d)"), int{copy}, int{value999}));
  }
}

void CheckRecordingLength(const CallRecord& record, OutputMode format, Findings& findings) {
  const std::uint32_t length = record.recording_length();
  if (format == OutputMode::kPlain) {
    if (length != 0) {
      findings.Add(
          Rule::kRecordingLengthInPlain, layout::kRecordingLength,
          FormatMessage(Tr("field recording_length has the value %u, but must be 0 in a file without recordings"),
                        length));
    }
    return;
  }
  // Only a sound number has a recording length to compare with; a broken one
  // has already been reported at a lower offset.
  const std::string_view number = record.number();
  const std::uint32_t expected = RecordingLength(number);
  if (length != expected) {
    findings.Add(
        Rule::kRecordingLength, layout::kRecordingLength,
        FormatMessage(Tr("field recording_length has the value %u, but the recording of number %s has %u bytes"),
                      length, std::string(number).c_str(), expected));
  }
}

}  // namespace

RecordVerdict CheckRecord(const CallRecord& record, OutputMode format, std::uint64_t offset, std::uint64_t entry) {
  Findings findings(offset, entry);
  CheckReserved(record, findings);

  // A kind outside 0..3 says nothing about which fields should be filled: the
  // checks below get none. (A pointer rather than a std::optional, which g++ 12
  // at -Os falsely warns may be read uninitialised: GCC bug 80635.)
  const CallKind record_kind = record.kind();
  const CallKind* kind = &record_kind;
  if (!IsKnownKind(*kind)) {
    findings.Add(Rule::kKindRange, layout::kKind,
                 FormatMessage(Tr("field %s has the value %d, allowed %d to %d"), "kind", KindNumber(*kind), 0,
                               kCallKindCount - 1));
    kind = nullptr;
  } else if (format == OutputMode::kWithRecordings && !HasRecording(*kind)) {
    findings.Add(
        Rule::kKindWithoutRecording, layout::kKind,
        FormatMessage(Tr("field kind has the value %d, but only 0 or 1 in a file with recordings"), KindNumber(*kind)));
  }

  RecordVerdict verdict;
  TimestampVerdict timestamp = CheckTimestamp(record.timestamp());
  if (timestamp.time) {
    verdict.time = timestamp.time;
  } else {
    findings.Add(timestamp.rule, layout::kTimestamp, std::move(timestamp.problem));
  }

  CheckTexts(record, kind, findings);
  CheckValues(record, kind, findings);
  CheckRecordingLength(record, format, findings);
  verdict.violation = std::move(findings).first();
  return verdict;
}

}  // namespace kolvento
