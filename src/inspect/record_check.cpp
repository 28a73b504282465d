/*
 * Judges one call record and hands back at most one violation, together with the call's time when
 * the timestamp can be read. CheckRecord runs the checks one after another, and each of them
 * reports into a shared Findings object, which holds on to the finding with the lowest offset. The
 * kind is settled before the fields, because it decides which of them must be filled and which
 * must be zero. When the kind is unknown, the checks that depend on it are passed over while the
 * others still run.
 */
#include "inspect/record_check.h"

#include <string>
#include <string_view>
#include <vector>

#include "recording/recording_format.h"

namespace kolvento {
namespace {

// Half-open: begin is checked and end is not. Where two fields adjoin, begin equals end and the
// loop in CheckReserved does nothing.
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

// Ties a text field's place to the name the messages use for it, so one checker can serve all five
// text fields.
struct NamedText {
  const char* name;
  layout::TextFieldSpan span;
};

// These names are spelled as in the export's columns, so a reported field can be found there under
// the same name.
constexpr NamedText kCode2{"code2", layout::kCode2};
constexpr NamedText kCode3{"code3", layout::kCode3};
constexpr NamedText kNumber{"number", layout::kNumber};
constexpr NamedText kOptCode4{"opt_code4", layout::kOptCode4};
constexpr NamedText kOddCode4{"odd_code4", layout::kOddCode4};

// The limits are exclusive and compared with >=: 479 passes and 480 fails, 998 passes and 999
// fails, digit 9 passes and 10 fails.
constexpr std::uint16_t kValue480Limit = 480;
constexpr std::uint16_t kValue999Limit = 999;
constexpr std::uint8_t kOddDigitLimit = 10;

// Collects the record's broken promises and keeps the one nearest its start,
// so the report does not depend on the order the checks run in.
class Findings {
 public:
  // The checks speak in offsets within the record; the record's own offset is added in Add, so the
  // report points into the file.
  Findings(std::uint64_t record_offset, std::uint64_t entry) : record_offset_(record_offset), entry_(entry) {}

  void Add(Rule rule, std::size_t offset_in_record, std::string message) {
    const std::uint64_t offset = record_offset_ + offset_in_record;
    // On equal offsets the finding added first stays. With the record at 1024, a finding at byte
    // 40 is stored as 1064, a later one at byte 12 replaces it with 1036, and one at byte 50
    // (1074) is dropped.
    if (first_ && first_->offset <= offset) return;
    first_ = Violation{rule, entry_, offset, std::move(message)};
  }
  // Callable on an rvalue only, since it moves the finding out; ask for it once, after the last
  // check.
  std::optional<Violation> first() && { return std::move(first_); }

 private:
  std::uint64_t record_offset_;
  std::uint64_t entry_;
  std::optional<Violation> first_;
};

// The TextField encoding: a length within capacity, digits only, zeros after.
// Returns the text when the field is sound.
std::optional<std::string_view> CheckTextField(const CallRecord& record, const NamedText& field, Findings& findings) {
  // The span must cover the length byte and the full capacity, because the loops below index it
  // from 1 up to the length.
  const std::span<const std::uint8_t> bytes = record.bytes().subspan(field.span.offset, field.span.size());
  const std::size_t length = bytes[0];
  const std::string name = field.name;
  // This has to come before the loops. The length bounds the digit loop, so a length of 7 in a
  // field of capacity 3 would read past the field.
  if (length > field.span.capacity) {
    findings.Add(Rule::kTextLength, field.span.offset,
                 "pole " + name + " ma długość " + std::to_string(length) + ", a pojemność " +
                     std::to_string(field.span.capacity));
    return std::nullopt;
  }
  bool sound = true;
  for (std::size_t i = 1; i <= length; ++i) {
    // One bad digit is enough: a later one lies at a higher offset and Findings would drop it.
    if (bytes[i] < '0' || bytes[i] > '9') {
      findings.Add(Rule::kTextDigit, field.span.offset + i,
                   "pole " + name + " zawiera znak inny niż cyfra (" + Hex(bytes[i]) + ")");
      sound = false;
      break;
    }
  }
  // In a field of 5 bytes holding 2 digits, bytes 3 and 4 must be zero. When length equals
  // capacity and the span ends there, nothing is left to check.
  for (std::size_t i = length + 1; i < bytes.size(); ++i) {
    if (bytes[i] != 0) {
      findings.Add(Rule::kTextPadding, field.span.offset + i,
                   "pole " + name + " ma za tekstem bajt różny od zera (" + Hex(bytes[i]) + ")");
      sound = false;
      break;
    }
  }
  // An empty result stops the caller from judging the length or shape of a text that is already
  // broken. An empty but sound field returns an empty text instead, which is a different answer.
  if (!sound) return std::nullopt;
  return record.text(field.span);
}

// Takes a text that CheckTextField has passed. The finding is placed on the length byte, since the
// digits themselves are sound and their count is what is wrong.
void ExpectLength(std::string_view text, std::size_t wanted, const NamedText& field, Findings& findings) {
  if (text.size() == wanted) return;
  findings.Add(Rule::kFieldLength, field.span.offset,
               "pole " + std::string(field.name) + " ma " + std::to_string(text.size()) + " cyfr, a powinno " +
                   std::to_string(wanted));
}

// The three shapes: "19" and 3 digits, 9 digits, "00" and 11 digits.
void CheckNumberShape(std::string_view number, Findings& findings) {
  const std::size_t at = layout::kNumber.offset;
  // Indexes the number without a bounds check, so it may be called only for numbers at least as
  // long as the prefix; the cases below give it 5 or 13 digits. The first digit sits one byte
  // after the length byte, hence at + 1 + i: for "18123" the mismatch is at i = 1 and is reported
  // at at + 2.
  const auto wrong_prefix = [&](std::string_view prefix) {
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (number[i] != prefix[i]) {
        findings.Add(
            Rule::kNumberShape, at + 1 + i,
            "pole number ma " + std::to_string(number.size()) + " cyfr, ale nie zaczyna się od " + std::string(prefix));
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
    // An empty number ends up here too, so the number is mandatory.
    default:
      findings.Add(Rule::kNumberShape, at,
                   "pole number ma " + std::to_string(number.size()) +
                       " cyfr; numer ma 5 cyfr (od 19), 9 cyfr albo 13 cyfr (od 00)");
  }
}

void CheckReserved(const CallRecord& record, Findings& findings) {
  const auto bytes = record.bytes();
  for (const ReservedRange& range : kReservedRanges) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
      if (bytes[i] != 0) {
        findings.Add(Rule::kReservedByte, i,
                     "bajt zastrzeżony " + std::to_string(i) + " rekordu nie jest zerem (" + Hex(bytes[i]) + ")");
        // Leaves this range only; the next range is still searched, and Findings picks the lowest
        // offset among them.
        break;
      }
    }
  }
}

// Checks the encoding of each text field first, and its length or shape only if the encoding is
// sound. The kind is empty when the record's kind byte is out of range.
void CheckTexts(const CallRecord& record, std::optional<CallKind> kind, Findings& findings) {
  if (const auto code2 = CheckTextField(record, kCode2, findings)) ExpectLength(*code2, 2, kCode2, findings);
  if (const auto code3 = CheckTextField(record, kCode3, findings)) ExpectLength(*code3, 3, kCode3, findings);
  if (const auto number = CheckTextField(record, kNumber, findings)) CheckNumberShape(*number, findings);
  // This field may be left empty; once it holds anything, it must hold 4 digits.
  if (const auto opt = CheckTextField(record, kOptCode4, findings); opt && !opt->empty()) {
    ExpectLength(*opt, 4, kOptCode4, findings);
  }
  // The encoding is checked whatever the kind is; whether the field should be filled is asked only
  // when the kind is known.
  if (const auto odd = CheckTextField(record, kOddCode4, findings); odd && kind) {
    // Three outcomes: an odd kind with an empty field breaks kFieldForKind, an odd kind with 3
    // digits breaks kFieldLength, and another kind with any digits breaks kFieldForKind.
    if (IsOddKind(*kind) && odd->empty()) {
      findings.Add(
          Rule::kFieldForKind, kOddCode4.span.offset,
          "pole odd_code4 musi mieć 4 cyfry dla rodzaju " + std::to_string(KindNumber(*kind)) + ", a jest puste");
    } else if (IsOddKind(*kind)) {
      ExpectLength(*odd, 4, kOddCode4, findings);
    } else if (!odd->empty()) {
      findings.Add(Rule::kFieldForKind, kOddCode4.span.offset,
                   "pole odd_code4 musi być puste dla rodzaju " + std::to_string(KindNumber(*kind)));
    }
  }
}

// The range of value480 and the match between value999 and its copy hold for any kind, so they are
// checked even when the kind is unknown.
void CheckValues(const CallRecord& record, std::optional<CallKind> kind, Findings& findings) {
  const std::uint16_t value480 = record.u16(layout::kValue480);
  if (value480 >= kValue480Limit) {
    findings.Add(Rule::kValueRange, layout::kValue480,
                 "pole value480 ma wartość " + std::to_string(value480) + ", dozwolone 0 do 479");
  }
  const std::uint16_t value999 = record.u16(layout::kValue999);
  const std::uint16_t copy = record.u16(layout::kValue999Copy);
  const std::uint8_t odd_digit = record.u8(layout::kOddDigit);
  if (kind) {
    // The same value can break different rules: 999 is out of range for a kind that carries the
    // value, and a field that should be zero for a kind that does not.
    if (CarriesValue999(*kind) && value999 >= kValue999Limit) {
      findings.Add(Rule::kValueRange, layout::kValue999,
                   "pole value999 ma wartość " + std::to_string(value999) + ", dozwolone 0 do 998");
    } else if (!CarriesValue999(*kind) && value999 != 0) {
      findings.Add(Rule::kFieldForKind, layout::kValue999,
                   "pole value999 musi być 0 dla rodzaju " + std::to_string(KindNumber(*kind)) + ", a ma " +
                       std::to_string(value999));
    }
    if (IsOddKind(*kind) && odd_digit >= kOddDigitLimit) {
      findings.Add(Rule::kValueRange, layout::kOddDigit,
                   "pole odd_digit ma wartość " + std::to_string(odd_digit) + ", dozwolone 0 do 9");
    } else if (!IsOddKind(*kind) && odd_digit != 0) {
      findings.Add(Rule::kFieldForKind, layout::kOddDigit,
                   "pole odd_digit musi być 0 dla rodzaju " + std::to_string(KindNumber(*kind)) + ", a ma " +
                       std::to_string(odd_digit));
    }
  }
  // Compares the raw values, so 1200 in both places passes here and is left to the range check
  // above.
  if (copy != value999) {
    findings.Add(
        Rule::kValueCopy, layout::kValue999Copy,
        "pole value999_copy (" + std::to_string(copy) + ") różni się od value999 (" + std::to_string(value999) + ")");
  }
}

// A plain file has no recordings, so the length must be 0 there; otherwise it must equal the
// length computed from the record's number.
void CheckRecordingLength(const CallRecord& record, OutputMode format, Findings& findings) {
  const std::uint32_t length = record.recording_length();
  if (format == OutputMode::kPlain) {
    if (length != 0) {
      findings.Add(Rule::kRecordingLengthInPlain, layout::kRecordingLength,
                   "pole recording_length ma wartość " + std::to_string(length) + ", a w pliku bez nagrań musi być 0");
    }
    return;
  }
  // Only a sound number has a recording length to compare with; a broken one
  // has already been reported at a lower offset.
  const std::string_view number = record.number();
  const std::uint32_t expected = RecordingLength(number);
  if (length != expected) {
    findings.Add(Rule::kRecordingLength, layout::kRecordingLength,
                 "pole recording_length ma wartość " + std::to_string(length) + ", a nagranie numeru " +
                     std::string(number) + " ma " + std::to_string(expected) + " bajtów");
  }
}

}  // namespace

// The order of the calls matters in one place: the kind must be settled before CheckTexts and
// CheckValues receive it. Findings makes the rest independent of order.
RecordVerdict CheckRecord(const CallRecord& record, OutputMode format, std::uint64_t offset, std::uint64_t entry) {
  Findings findings(offset, entry);
  CheckReserved(record, findings);

  // A kind outside 0..3 says nothing about which fields should be filled.
  std::optional<CallKind> kind = record.kind();
  if (!IsKnownKind(*kind)) {
    findings.Add(Rule::kKindRange, layout::kKind,
                 "pole kind ma wartość " + std::to_string(KindNumber(*kind)) + ", dozwolone 0 do 3");
    kind.reset();
  } else if (format == OutputMode::kWithRecordings && !HasRecording(*kind)) {
    findings.Add(
        Rule::kKindWithoutRecording, layout::kKind,
        "pole kind ma wartość " + std::to_string(KindNumber(*kind)) + ", a w pliku z nagraniami tylko 0 albo 1");
  }

  RecordVerdict verdict;
  TimestampVerdict timestamp = CheckTimestamp(record.timestamp());
  // The time is returned even if another field is broken, so a verdict can carry both a time and a
  // violation.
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
