/*
 * Holds the quick answer of SoundRecordTime to the detailed one of CheckRecord: for the same bytes
 * and format both must accept or both refuse, and accepted records must give the same time. Bases
 * supplies the starting records. The tests pass them on unchanged, or copy one, alter the copy and
 * hand it to ExpectSameAnswer. The alterations go from one byte, through whole fields, to a few
 * random bytes at once. Both functions are called without ContentRules, so it is the default law
 * that is compared.
 */
#include "callfile/record_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "callfile/ole_date.h"
#include "callfile/recording_format.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

// Sound records of every kind and number shape, as each file holds them:
// recording_length 0 in the plain file, the recording's length in the other.
struct Base {
  CallRecord record;
  OutputMode format;
};

// 2 formats, 4 kinds and 3 numbers make 24 records, the plain ones first. The random test picks by
// index, so a change of order or count changes the records it draws.
std::vector<Base> Bases() {
  std::vector<Base> bases;
  const CallKind kinds[] = {CallKind::k0, CallKind::k1, CallKind::k2, CallKind::k3};
  const char* numbers[] = {"19123", "123456789", "0048123456780"};
  for (const OutputMode format : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    for (const CallKind kind : kinds) {
      for (const char* number : numbers) {
        CallRecord record = test::SoundRecord(kind, number);
        // Set for every kind, even one for which HasRecording is false; SoundRecordsAreSoundToBoth
        // allows for those being refused. For "19123" the length is 46 + 21445 = 21491.
        if (format == OutputMode::kWithRecordings) record.set_recording_length(RecordingLength(number));
        bases.push_back({record, format});
      }
    }
  }
  return bases;
}

// The walk asks SoundRecordTime about every record and CheckRecord only about
// those it refuses: the two must agree on every record, and on its time.
void ExpectSameAnswer(const CallRecord& record, OutputMode format, const std::string& what) {
  const RecordVerdict verdict = CheckRecord(record, format, 0, 1);
  const std::optional<CallTime> sound = SoundRecordTime(record.bytes(), format);
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's loop
  // goes on to its next record.
  ASSERT_EQ(sound.has_value(), !verdict.violation.has_value())
      << what << (format == OutputMode::kPlain ? ", plain: " : ", with recordings: ")
      << (verdict.violation ? verdict.violation->message : "CheckRecord finds nothing wrong");
  // Both refused, so there is no time to compare. Past this line the ASSERT has shown that there
  // is no violation, which the dereference of verdict.time relies on.
  if (!sound) return;
  EXPECT_EQ(IsoLocalTime(*sound), IsoLocalTime(*verdict.time)) << what;
}

TEST(RecordCheckTest, SoundRecordsAreSoundToBoth) {
  for (const Base& base : Bases()) {
    // Agreement alone would also hold if both functions refused everything, so soundness is
    // asserted separately. The exception covers the kinds without a recording to which Bases gave
    // a recording_length.
    ASSERT_TRUE(SoundRecordTime(base.record.bytes(), base.format) ||
                (base.format == OutputMode::kWithRecordings && !HasRecording(base.record.kind())))
        << "kind " << KindNumber(base.record.kind()) << ", number " << base.record.number();
    ExpectSameAnswer(base.record, base.format, "unchanged");
  }
  for (const OutputMode format : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    const test::Bytes file = test::GeneratedFile(format, 400, 7);
    std::size_t at = 0;
    // Each step skips the record and the recording behind it: 512 + 21491 = 22003 bytes for
    // "19123" with its recording. The ASSERT ends the test at a refused record, before its
    // recording_length is used to find the next one.
    while (at + layout::kRecordSize <= file.size()) {
      const CallRecord record{std::span(file).subspan(at).first<layout::kRecordSize>()};
      ASSERT_TRUE(SoundRecordTime(record.bytes(), format)) << "generated record at " << at;
      ExpectSameAnswer(record, format, "generated record at " + std::to_string(at));
      at += layout::kRecordSize + record.recording_length();
    }
  }
}

TEST(RecordCheckTest, EveryByteChangedAloneGetsTheSameAnswerFromBoth) {
  // Bytes that put a character at a field's edges, a length at and past a
  // capacity, or a kind, digit or value at and past its range.
  const std::uint8_t values[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x09, 0x0A, 0x0D, 0x0E, 0x10, 0x11,
                                 0x1F, 0x20, 0x2F, '0',  '1',  '9',  ':',  0x3F, 0x40, 0x7F, 0x80, 0xFF};
  for (const Base& base : Bases()) {
    for (std::size_t offset = 0; offset < layout::kRecordSize; ++offset) {
      // For a length byte, 0x10 is the capacity of a code field and 0x11 one past it; 0x1F and
      // 0x20 are the same for the number.
      for (const std::uint8_t value : values) {
        CallRecord record = base.record;
        // Writing the value already there would only repeat the base record.
        if (record.u8(offset) == value) continue;
        record.set_u8(offset, value);
        ExpectSameAnswer(record, base.format,
                         "byte " + std::to_string(offset) + " set to " + std::to_string(int{value}) + ", kind " +
                             std::to_string(KindNumber(base.record.kind())) + ", number " +
                             std::string(base.record.number()));
      }
    }
  }
}

struct Change {
  // Goes into the failure message, where the index tells apart the changes that share a text.
  const char* comment;
  std::function<void(CallRecord&)> change;
};

// Changes of a whole field, which no one byte makes: values in and out of
// their ranges with their copies kept equal, texts of other lengths and
// shapes, lengths of recordings, and timestamps.
std::vector<Change> FieldChanges() {
  std::vector<Change> changes;
  for (const std::uint16_t value : {0, 1, 478, 479, 480, 481, 997, 998, 999, 1000, 0x8000, 0xFFFF}) {
    // Captured by value because the functions outlive this loop and are returned. For the texts
    // below, copying the pointer is enough, as string literals last as long as the program.
    changes.push_back({"value480", [=](CallRecord& r) { r.set_u16(layout::kValue480, value); }});
    // Both places get the value, so equality holds and the range decides: for kind 1, 998 is the
    // last value allowed and 999 the first refused.
    changes.push_back({"value999 and its copy", [=](CallRecord& r) {
                         r.set_u16(layout::kValue999, value);
                         r.set_u16(layout::kValue999Copy, value);
                       }});
  }
  // 0x30 is the character '0', where the field holds the plain value 0.
  for (const std::uint8_t digit : {0, 1, 8, 9, 10, 11, 0x30, 0xFF}) {
    changes.push_back({"odd_digit", [=](CallRecord& r) { r.set_u8(layout::kOddDigit, digit); }});
  }
  const char* numbers[] = {"",
                           "1",
                           "19",
                           "1912",
                           "19123",
                           "18123",
                           "91123",
                           "12345",
                           "12345678",
                           "123456789",
                           "1234567890",
                           "000000000",
                           "00123456789",
                           "001234567890",
                           "0012345678901",
                           "0112345678901",
                           "1012345678901",
                           "00123456789012",
                           "1234567890123456789012345678901"};
  for (const char* number : numbers) {
    changes.push_back({"number", [=](CallRecord& r) { r.set_text(layout::kNumber, number); }});
    // The first change leaves the old number's length behind; this one keeps the two consistent,
    // so that a mismatch cannot hide how the number itself is judged. A length of 0 stays 0, as
    // the plain file needs. "123456789" gives 46 + 40552 = 40598.
    changes.push_back({"number, with the recording_length it would have", [=](CallRecord& r) {
                         r.set_text(layout::kNumber, number);
                         if (r.recording_length() != 0) r.set_recording_length(RecordingLength(number));
                       }});
  }
  const layout::TextFieldSpan codes[] = {layout::kCode2, layout::kCode3, layout::kOptCode4, layout::kOddCode4};
  for (const layout::TextFieldSpan field : codes) {
    for (const char* text : {"", "1", "12", "123", "1234", "12345", "12345678901", "1234567890123456"}) {
      changes.push_back({"a code", [=](CallRecord& r) { r.set_text(field, text); }});
    }
  }
  // 46 is a header with no clips, and 21491 the length for "19123", here with its neighbours on
  // both sides.
  for (const std::uint32_t length : {0U, 1U, 46U, 21490U, 21491U, 21492U, 0xFFFFFFFFU}) {
    changes.push_back({"recording_length", [=](CallRecord& r) { r.set_recording_length(length); }});
    // The sum wraps at 2^32, so adding 0xFFFFFFFF takes one away: 21491 becomes 21490.
    changes.push_back(
        {"recording_length off by one", [=](CallRecord& r) { r.set_recording_length(r.recording_length() + length); }});
  }
  const double minute = OleTimestamp({2004, 3, 7}, 14, 5);
  // Covers both ends of the date range, days past the 28th inside it, half a minute, and the
  // binary64 neighbours of a sound minute. Those neighbours lie about 1e-8 of a minute away,
  // within kMinuteTolerance, so only an exact comparison refuses them.
  const double timestamps[] = {0.0,
                               -minute,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               OleTimestamp({2000, 12, 31}, 23, 59),
                               OleTimestamp({2001, 1, 1}, 0, 0),
                               OleTimestamp({2010, 12, 28}, 23, 59),
                               OleTimestamp({2010, 12, 29}, 0, 0),
                               OleTimestamp({2004, 2, 29}, 10, 0),
                               OleTimestamp({2009, 5, 31}, 23, 59),
                               minute + 30.0 / 86400,
                               std::nextafter(minute, 1e9),
                               std::nextafter(minute, 0.0)};
  for (const double timestamp : timestamps) {
    changes.push_back({"timestamp", [=](CallRecord& r) { r.set_timestamp(timestamp); }});
  }
  return changes;
}

TEST(RecordCheckTest, EveryFieldChangedWholeGetsTheSameAnswerFromBoth) {
  const std::vector<Change> changes = FieldChanges();
  for (const Base& base : Bases()) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
      CallRecord record = base.record;
      changes[i].change(record);
      ExpectSameAnswer(record, base.format,
                       std::string(changes[i].comment) + " (change " + std::to_string(i) + "), kind " +
                           std::to_string(KindNumber(base.record.kind())) + ", number " +
                           std::string(base.record.number()));
    }
  }
}

TEST(RecordCheckTest, RecordsWithSeveralBytesChangedGetTheSameAnswerFromBoth) {
  // A fixed seed: the same records on every run.
  std::mt19937 random(20240611);
  const std::vector<Base> bases = Bases();
  // Both bounds are inclusive, hence the size less one.
  std::uniform_int_distribution<std::size_t> base_index(0, bases.size() - 1);
  // The bytes of the fields, where several changes can cancel each other out
  // (a text and its length, a value and its copy) more often than elsewhere.
  std::uniform_int_distribution<std::size_t> field_byte(layout::kKind, layout::kOddDigit);
  std::uniform_int_distribution<std::size_t> any_byte(0, layout::kRecordSize - 1);
  std::uniform_int_distribution<int> changes(2, 4);
  std::uniform_int_distribution<int> byte_value(0, 255);
  for (int round = 0; round < 20000; ++round) {
    const Base& base = bases[base_index(random)];
    CallRecord record = base.record;
    const int count = changes(random);
    for (int i = 0; i < count; ++i) {
      // In even rounds the first change may fall anywhere in the record; the others stay within
      // bytes 22 to 142. Offsets can repeat, so fewer bytes than count may differ in the end.
      const std::size_t offset = i == 0 && round % 2 == 0 ? any_byte(random) : field_byte(random);
      // Often a digit or a zero, the bytes a sound text is made of.
      const int kind_of_value = byte_value(random) % 3;
      const int value = kind_of_value == 0   ? '0' + byte_value(random) % 10
                        : kind_of_value == 1 ? 0
                                             : byte_value(random);
      record.set_u8(offset, static_cast<std::uint8_t>(value));
    }
    // The round number identifies the record only with the same standard library, since the C++
    // standard leaves open how a distribution turns the generator's output into values.
    ExpectSameAnswer(record, base.format, "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace kolvento
