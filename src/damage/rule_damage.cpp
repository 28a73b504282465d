#include "damage/rule_damage.h"

#include <cmath>

#include "callfile/digit_clip_bank.h"
#include "callfile/ole_date.h"
#include "callfile/recording_format.h"

namespace kolvento {
namespace {

// Where the damage of each rule falls, from the start of the entry's record.
constexpr std::uint64_t kRecordCut = 256;  // half a record
constexpr std::uint64_t kFormatCodeInRecording = 20;
constexpr std::uint8_t kPcmFormatCode = 1;  // what a WAV writer that knows no A-law puts there
constexpr std::uint8_t kFirstBadKind = 4;
constexpr std::uint16_t kFirstBadValue480 = 480;
constexpr int kFirstBadDay = 29;
constexpr CivilDate kFirstDayAfterRange{2011, 1, 1};
constexpr double kHalfMinute = 30.0 / 86400.0;  // of a day

// A record damaged by changing fields of its copy; the patch covers the whole
// record, and only the bytes that differ count as changed.
EntryTreatment RecordDamage(Rule rule, std::uint64_t offset, const CallRecord& damaged) {
  const auto image = damaged.bytes();
  return EntryTreatment::Patched({{0, ByteString(image.begin(), image.end())}}, Breach{rule, offset});
}

EntryTreatment BytesDamage(Rule rule, std::uint64_t offset, ByteString bytes) {
  return EntryTreatment::Patched({{offset, std::move(bytes)}}, Breach{rule, offset});
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The 29th of the call's month, or of January of its year when its month
// has no 29th (February of a common year) or its 29th is past the last date
// a call can have (December 2010).
CivilDate TwentyNinth(CivilDate date) {
  const bool has_29th = date.month != 2 || IsLeapYear(date.year);
  const bool in_range = !(date.year == 2010 && date.month == 12);
  if (has_29th && in_range) return {date.year, date.month, kFirstBadDay};
  return {date.year, 1, kFirstBadDay};
}

double TimestampFor(Rule rule, const CallTime& time) {
  switch (rule) {
    case Rule::kTimestampRange:
      return OleTimestamp(kFirstDayAfterRange, time.hour, time.minute);
    case Rule::kTimestampMinute:
      return OleTimestamp(time.date, time.hour, time.minute) + kHalfMinute;
    case Rule::kTimestampDay:
      return OleTimestamp(TwentyNinth(time.date), time.hour, time.minute);
    default:  // kTimestampRounding: one binary64 step above the minute
      return std::nextafter(OleTimestamp(time.date, time.hour, time.minute), INFINITY);
  }
}

EntryTreatment RecordRuleDamage(Rule rule, const SourceEntry& entry) {
  CallRecord record = *entry.record;
  const std::size_t number_length = record.number().size();
  switch (rule) {
    case Rule::kReservedByte:
      record.set_u8(0, 0xFF);
      return RecordDamage(rule, 0, record);
    case Rule::kKindRange:
      record.set_kind(static_cast<CallKind>(kFirstBadKind));
      return RecordDamage(rule, layout::kKind, record);
    case Rule::kKindWithoutRecording:
      // 0 becomes 2 and 1 becomes 3: the odd kinds stay odd, so the fields
      // that follow still suit the kind.
      record.set_kind(static_cast<CallKind>(KindNumber(record.kind()) + 2));
      return RecordDamage(rule, layout::kKind, record);
    case Rule::kTextLength:
      record.set_u8(layout::kNumber.offset, static_cast<std::uint8_t>(layout::kNumber.capacity + 1));
      return RecordDamage(rule, layout::kNumber.offset, record);
    case Rule::kTextDigit:
      record.set_u8(layout::kNumber.offset + 1, 'A');
      return RecordDamage(rule, layout::kNumber.offset + 1, record);
    case Rule::kTextPadding:
      // code2 padded with spaces, as a writer of fixed-width text would.
      for (std::size_t i = 3; i < layout::kCode2.size(); ++i) record.set_u8(layout::kCode2.offset + i, ' ');
      return RecordDamage(rule, layout::kCode2.offset + 3, record);
    case Rule::kFieldLength:
      record.set_text(layout::kCode2, record.text(layout::kCode2).substr(0, 1));
      return RecordDamage(rule, layout::kCode2.offset, record);
    case Rule::kNumberShape:
      // The last digit dropped: 4, 8 or 12 digits, none of the three shapes.
      record.set_text(layout::kNumber, std::string(record.number().substr(0, number_length - 1)));
      return RecordDamage(rule, layout::kNumber.offset, record);
    case Rule::kFieldForKind:
      record.set_text(layout::kOddCode4, IsOddKind(record.kind()) ? "" : "0000");
      return RecordDamage(rule, layout::kOddCode4.offset, record);
    case Rule::kValueRange:
      record.set_u16(layout::kValue480, kFirstBadValue480);
      return RecordDamage(rule, layout::kValue480, record);
    case Rule::kValueCopy:
      record.set_u16(layout::kValue999Copy, static_cast<std::uint16_t>(record.u16(layout::kValue999) + 1));
      return RecordDamage(rule, layout::kValue999Copy, record);
    case Rule::kTimestampRange:
    case Rule::kTimestampMinute:
    case Rule::kTimestampDay:
    case Rule::kTimestampRounding:
      record.set_timestamp(TimestampFor(rule, entry.time));
      return RecordDamage(rule, layout::kTimestamp, record);
    case Rule::kRecordingLengthInPlain:
      // What the record would carry in the file with recordings.
      record.set_recording_length(RecordingLength(record.number()));
      return RecordDamage(rule, layout::kRecordingLength, record);
    case Rule::kRecordingLength:
      // The samples alone, without the header: a common slip.
      record.set_recording_length(record.recording_length() - static_cast<std::uint32_t>(kRecordingHeaderSize));
      return RecordDamage(rule, layout::kRecordingLength, record);
    default:
      return {};
  }
}

}  // namespace

RuleReach ReachOf(Rule rule) {
  switch (rule) {
    case Rule::kKindWithoutRecording:
    case Rule::kRecordingLength:
    case Rule::kRecordingHeader:
    case Rule::kRecordingSamples:
    case Rule::kIncompleteRecording:
      return {false, true, 1};
    case Rule::kRecordingLengthInPlain:
      return {true, false, 2};
    default:
      return {true, true, 1};
  }
}

EntryTreatment DamageEntry(Rule rule, const SourceEntry& entry) {
  const std::uint64_t recording = layout::kRecordSize;
  switch (rule) {
    case Rule::kIncompleteRecord:
      return EntryTreatment::CutAt(kRecordCut, rule);
    case Rule::kIncompleteRecording:
      return EntryTreatment::CutAt(recording + entry.record->recording_length() / 2, rule);
    case Rule::kRecordingHeader:
      return BytesDamage(rule, recording + kFormatCodeInRecording, {kPcmFormatCode});
    case Rule::kRecordingSamples: {
      // The first sample of the first digit's clip, every bit flipped.
      const std::uint8_t first_sample = DigitClip(entry.record->number()[0] - '0')[0];
      return BytesDamage(rule, recording + kRecordingHeaderSize, {static_cast<std::uint8_t>(first_sample ^ 0xFF)});
    }
    default:
      return RecordRuleDamage(rule, entry);
  }
}

}  // namespace kolvento
