#include "callfile/record_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "callfile/little_endian.h"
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
  void Add(RecordFinding finding) { Add(finding.rule, finding.offset_in_record, std::move(finding.message)); }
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

void CheckTexts(const CallRecord& record, const CallKind* kind, const ContentRules* rules, Findings& findings) {
  if (const auto code2 = CheckTextField(record, kCode2, findings)) ExpectLength(*code2, 2, kCode2, findings);
  if (const auto code3 = CheckTextField(record, kCode3, findings)) ExpectLength(*code3, 3, kCode3, findings);
  if (const auto number = CheckTextField(record, kNumber, findings)) {
    if (rules != nullptr && rules->judges_numbers()) {
      if (auto finding = rules->CheckNumber(*number)) findings.Add(*std::move(finding));
    } else {
      CheckNumberShape(*number, findings);
    }
  }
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

// The quick path: the same promises as above, each a comparison of a few
// words, with nothing kept but whether all of them hold.

// Eight bytes of the record as a little-endian word on any host.
std::uint64_t Word(const std::uint8_t* bytes) {
  return LoadLittleEndian<std::uint64_t>(std::span(bytes, sizeof(std::uint64_t)), 0);
}

// The bits of the bytes [begin, end) of the record OR-ed together: zero when
// all of them are. A range of a word or more is read a word at a time, into
// four sums so that no load waits on the OR of the one before, and its last
// part as the word that ends at `end`.
template <std::size_t kBegin, std::size_t kEnd>
std::uint64_t OredBytes(const std::uint8_t* record) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  if constexpr (kEnd - kBegin < kWord) {
    std::uint64_t ored = 0;
    for (std::size_t i = kBegin; i < kEnd; ++i) ored |= record[i];
    return ored;
  } else {
    std::array<std::uint64_t, 4> ored{};
    std::size_t at = kBegin;
    for (; at + ored.size() * kWord <= kEnd; at += ored.size() * kWord) {
      for (std::size_t i = 0; i < ored.size(); ++i) ored[i] |= Word(record + at + i * kWord);
    }
    for (; at + kWord <= kEnd; at += kWord) ored[0] |= Word(record + at);
    if (at < kEnd) ored[1] |= Word(record + kEnd - kWord);
    return ored[0] | ored[1] | ored[2] | ored[3];
  }
}

template <std::size_t... kRange>
std::uint64_t OredReservedBytes(const std::uint8_t* record, std::index_sequence<kRange...> /*ranges*/) {
  return (OredBytes<kReservedRanges[kRange].begin, kReservedRanges[kRange].end>(record) | ...);
}

// Sixteen bytes of a record at once, for the text fields: GCC's and Clang's
// vector types become SSE2 on x86-64 and NEON on ARM (and plain loops
// elsewhere), and take a field's characters in one or two steps rather than
// byte by byte.
using Block = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kBlockSize = sizeof(Block);

Block LoadBlock(const std::uint8_t* bytes) {
  Block block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

bool AnyBitSet(Block block) {
  std::array<std::uint64_t, 2> halves{};
  std::memcpy(halves.data(), &block, sizeof block);
  return (halves[0] | halves[1]) != 0;
}

// The bytes of `block` that break the TextField encoding, when it holds a
// field's characters from the `first`th on and its text has `length`
// characters: a text byte other than '0'..'9', a byte after the text other
// than zero.
Block BrokenTextBlock(Block block, std::uint8_t first, std::uint8_t length) {
  constexpr Block kPlace = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const auto text = reinterpret_cast<Block>(kPlace + first < length);
  // Below '0', the difference wraps round to above 9.
  const auto not_digit = reinterpret_cast<Block>(static_cast<Block>(block - '0') > 9);
  return (not_digit & text) | (block & ~text);
}

// The bytes of a text field that break its encoding, but for its length: the
// caller holds that to the few lengths a sound field has, all within its
// capacity.
template <layout::TextFieldSpan kField>
Block BrokenText(const std::uint8_t* record) {
  static_assert(kField.capacity >= kBlockSize && kField.capacity <= 2 * kBlockSize);
  const std::uint8_t length = record[kField.offset];
  const std::uint8_t* chars = record + kField.offset + 1;
  Block broken = BrokenTextBlock(LoadBlock(chars), 0, length);
  if constexpr (kField.capacity > kBlockSize) {
    // The rest, as the block that ends with the field.
    constexpr auto kRest = static_cast<std::uint8_t>(kField.capacity - kBlockSize);
    broken |= BrokenTextBlock(LoadBlock(chars + kRest), kRest, length);
  }
  return broken;
}

// The first two characters of a text field as a little-endian u16.
constexpr std::uint16_t Prefix(std::string_view two) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(two[0]) | static_cast<std::uint8_t>(two[1]) << 8);
}

}  // namespace

RecordVerdict CheckRecord(const CallRecord& record, OutputMode format, std::uint64_t offset, std::uint64_t entry,
                          const ContentRules* rules) {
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
  } else if (rules != nullptr) {
    if (auto finding = rules->CheckKind(*kind)) findings.Add(*std::move(finding));
  }

  RecordVerdict verdict;
  TimestampVerdict timestamp = rules != nullptr && rules->judges_time() ? rules->CheckTime(record.timestamp())
                                                                        : CheckTimestamp(record.timestamp());
  if (timestamp.time) {
    verdict.time = timestamp.time;
  } else {
    findings.Add(timestamp.rule, layout::kTimestamp, std::move(timestamp.problem));
  }

  CheckTexts(record, kind, rules, findings);
  CheckValues(record, kind, findings);
  CheckRecordingLength(record, format, findings);
  verdict.violation = std::move(findings).first();
  return verdict;
}

namespace {

// Whether the record keeps every promise but those of its timestamp, and,
// with kDefaultShapes false, of its number's shape (which then need only fit
// the field).
template <bool kDefaultShapes>
bool SoundFields(std::span<const std::uint8_t, layout::kRecordSize> record, OutputMode format) {
  // Every promise is checked, and only then is the answer looked at: a file
  // mixes the kinds, and a branch on each promise would guess the kind wrong
  // for many of its records. Bitwise | and & on the conditions keep the
  // compiler from branching on each.
  const std::uint8_t* bytes = record.data();
  const std::uint64_t reserved = OredReservedBytes(bytes, std::make_index_sequence<std::size(kReservedRanges)>());
  const Block broken_text = BrokenText<layout::kCode2>(bytes) | BrokenText<layout::kCode3>(bytes) |
                            BrokenText<layout::kNumber>(bytes) | BrokenText<layout::kOptCode4>(bytes) |
                            BrokenText<layout::kOddCode4>(bytes);

  const auto kind = static_cast<CallKind>(bytes[layout::kKind]);
  const bool known_kind = IsKnownKind(kind);
  const bool odd_kind = IsOddKind(kind);
  const bool kind_with_recording = HasRecording(kind);
  const bool carries_value999 = CarriesValue999(kind);
  const bool with_recordings = format == OutputMode::kWithRecordings;
  bool wrong = (!known_kind) | (with_recordings & (!kind_with_recording));

  // The lengths of the texts: the only ones a sound record has.
  const std::size_t opt_length = bytes[layout::kOptCode4.offset];
  wrong |= (bytes[layout::kCode2.offset] != 2) | (bytes[layout::kCode3.offset] != 3) |
           ((opt_length != 0) & (opt_length != 4)) | (bytes[layout::kOddCode4.offset] != (odd_kind ? 4 : 0));
  const std::size_t number_length = bytes[layout::kNumber.offset];
  const auto prefix = LoadLittleEndian<std::uint16_t>(record, layout::kNumber.offset + 1);
  constexpr std::uint16_t kShortPrefix = Prefix("19");
  constexpr std::uint16_t kInternationalPrefix = Prefix("00");
  if constexpr (kDefaultShapes) {
    const bool shaped = (number_length == 9) | ((number_length == 5) & (prefix == kShortPrefix)) |
                        ((number_length == 13) & (prefix == kInternationalPrefix));
    wrong |= !shaped;
  } else {
    wrong |= number_length > layout::kNumber.capacity;
  }

  const auto value480 = LoadLittleEndian<std::uint16_t>(record, layout::kValue480);
  const auto value999 = LoadLittleEndian<std::uint16_t>(record, layout::kValue999);
  const auto copy = LoadLittleEndian<std::uint16_t>(record, layout::kValue999Copy);
  const std::uint8_t odd_digit = bytes[layout::kOddDigit];
  // A field the kind leaves empty must be 0: below 1.
  wrong |= (value480 >= kValue480Limit) | (copy != value999) | (value999 >= (carries_value999 ? kValue999Limit : 1)) |
           (odd_digit >= (odd_kind ? kOddDigitLimit : 1));

  const auto recording_length = LoadLittleEndian<std::uint32_t>(record, layout::kRecordingLength);
  if (!with_recordings) {
    wrong |= recording_length != 0;
  } else {
    const std::string_view number(reinterpret_cast<const char*>(bytes + layout::kNumber.offset + 1),
                                  std::min(number_length, layout::kNumber.capacity));
    wrong |= recording_length != RecordingLength(number);
  }

  return !((reserved != 0) | AnyBitSet(broken_text) | wrong);
}

double TimestampOf(std::span<const std::uint8_t, layout::kRecordSize> record) {
  return std::bit_cast<double>(Word(record.data() + layout::kTimestamp));
}

}  // namespace

std::optional<CallTime> SoundRecordTime(std::span<const std::uint8_t, layout::kRecordSize> record, OutputMode format) {
  if (!SoundFields<true>(record, format)) return std::nullopt;
  return SoundTimestamp(TimestampOf(record));
}

std::optional<CallTime> SoundRecordTime(std::span<const std::uint8_t, layout::kRecordSize> record, OutputMode format,
                                        const ContentRules& rules) {
  if (!(rules.judges_numbers() ? SoundFields<false>(record, format) : SoundFields<true>(record, format))) {
    return std::nullopt;
  }
  if (rules.CheckKind(static_cast<CallKind>(record[layout::kKind]))) return std::nullopt;
  if (rules.judges_numbers()) {
    const std::string_view number(reinterpret_cast<const char*>(record.data() + layout::kNumber.offset + 1),
                                  record[layout::kNumber.offset]);
    if (rules.CheckNumber(number)) return std::nullopt;
  }
  return rules.judges_time() ? rules.SoundTime(TimestampOf(record)) : SoundTimestamp(TimestampOf(record));
}

}  // namespace kolvento
