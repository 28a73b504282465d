/*
 * Runs call files built in memory through CallFileReader and checks the entries, verdicts and
 * offsets that come out. Two small sound files, one of each format, are the usual starting point:
 * the damage table edits copies of them, and the prefix sweep cuts a file at each length. Where
 * only the verdict counts, the bytes go through test::ReadToEnd; where the entries count, a reader
 * is stepped with Next() and its outcome asked afterwards. Several tests repeat a reading with
 * small reads, since the result must not depend on how the bytes arrive.
 */
#include "callfile/call_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "callfile/chunked_reader.h"
#include "callfile/ole_date.h"
#include "callfile/record_layout.h"
#include "platform/memory_input_file.h"
#include "test_support/test_call_files.h"

namespace kolvento {
namespace {

using test::Bytes;

// Three records of kinds 0, 1 and 3 at 0, 512 and 1024, one of each number
// shape: 1536 bytes.
Bytes PlainBase() {
  // The damage rows count on this order, these kinds and these numbers. The row that turns a 9
  // into an 8, for example, needs the five-digit number in entry 3, and the one that breaks a
  // leading 00 needs the 13 digits in entry 2.
  const CallRecord records[] = {test::SoundRecord(CallKind::k0, "123456789"),
                                test::SoundRecord(CallKind::k1, "0048123456780"),
                                test::SoundRecord(CallKind::k3, "19123")};
  return test::PlainFileOf(records);
}

// Entry 1: kind 0, "19123": record at 0, recording of 46 + 21445 bytes at 512.
// Entry 2: kind 1, "123456789": record at 22003, recording of 46 + 40552 bytes
// at 22515, ending the file at 63113.
Bytes RecordingsBase() {
  // The second number starts with 1 and 2, which a later test relies on when it breaks a sample
  // inside the clip of the 2.
  return test::FileWithRecordingsOf(
      {test::SoundRecord(CallKind::k0, "19123"), test::SoundRecord(CallKind::k1, "123456789")});
}

// 512 + 46 + 21445 = 22003, and 22515 + 46 + 40552 = 63113. These are plain numbers, not computed
// from the layout code, so a change in the length of a clip or header shows up as a mismatch.
constexpr std::size_t kEntry2 = 22003;
constexpr std::size_t kRecording2 = kEntry2 + 512;
constexpr std::size_t kRecordingsEnd = 63113;

// Rewrites a whole text field: the length byte, the characters, then zeros up to the capacity. The
// zeros matter, since a shorter text laid over a longer one would otherwise leave old digits
// behind and break the padding rule instead of the one a row is after. The length byte is the size
// of `text` even when that exceeds the capacity, so callers keep within it.
void SetText(Bytes& bytes, std::size_t record, layout::TextFieldSpan field, std::string_view text) {
  bytes.at(record + field.offset) = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < field.capacity; ++i) {
    bytes.at(record + field.offset + 1 + i) = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
  }
}

// Takes a bare double rather than a date, so a row can also store what no date gives, such as NaN
// or a value one binary64 step off.
void SetTime(Bytes& bytes, std::size_t record, double ole_date) {
  test::PutF64(bytes, record + layout::kTimestamp, ole_date);
}

TEST(CallFileReaderTest, FilesThatKeepEveryPromiseAreValid) {
  const ReadOutcome plain = test::ReadToEnd(PlainBase());
  // value_or gives an empty message when the reading ended badly without a violation, as after a
  // failed read, where the optional holds nothing.
  EXPECT_EQ(plain.end, ReadEnd::kValid) << plain.violation.value_or(Violation{}).message;
  EXPECT_EQ(plain.format, OutputMode::kPlain);
  EXPECT_EQ(plain.entries, 3u);

  const Bytes recordings = RecordingsBase();
  // Ties the written offsets to the file really built. It is an ASSERT because the checks that
  // follow mean little once the sizes disagree.
  ASSERT_EQ(recordings.size(), kRecordingsEnd);
  const ReadOutcome with = test::ReadToEnd(recordings);
  EXPECT_EQ(with.end, ReadEnd::kValid) << with.violation.value_or(Violation{}).message;
  EXPECT_EQ(with.format, OutputMode::kWithRecordings);
  EXPECT_EQ(with.entries, 2u);

  // A run whose calls were all of kinds 2 and 3 leaves an empty file with recordings.
  const ReadOutcome empty = test::ReadToEnd(Bytes{});
  // With no first record to tell the format by, the outcome keeps its default, kWithRecordings,
  // and zero bytes count as a proper end.
  EXPECT_EQ(empty.end, ReadEnd::kValid);
  EXPECT_EQ(empty.format, OutputMode::kWithRecordings);
  EXPECT_EQ(empty.entries, 0u);
}

// Which sound file a row damages. The offsets in a row make sense only for that file.
enum class Base { kPlain, kRecordings };

// One way to break a sound file, with the violation that must come of it.
struct Damage {
  const char* comment;
  Base base;
  // Gets the vector itself, not a view, because some rows cut the file, lengthen it or insert a
  // byte.
  std::function<void(Bytes&)> damage;
  Rule rule;
  // Counted from 1. The test also derives from it how many entries were given before the break:
  // entry - 1.
  std::uint64_t entry;
  // Counted from the start of the file, not of the record. For a cut it is the file's new length,
  // so 100 bytes of a third record give 1024 + 100 = 1124.
  std::uint64_t offset;
};

// One row per rule (some rules more than once, where they can break in more
// than one place); each breaks exactly one promise of a sound file.
std::vector<Damage> Damages() {
  // A whole minute that the timestamp rows push off by half a minute or by one binary64 step.
  // Those lambdas capture it by value, since they are called after this function has returned.
  const double minute = OleTimestamp({2004, 3, 7}, 14, 5);
  // Offsets add up as record start, field, byte: 512 + 68 + 3 = 583 is the third character of
  // entry 2's number, as byte 68 holds its length. Rows that alter value999 alter its copy too, or
  // the copy rule would be broken as well. In the row that inserts a zero before entry 2, the
  // kind, 1, slides from byte 22 to reserved byte 23, and that is where the break shows.
  return {
      // The file
      {"plain size not a multiple of 512: the last record has 100 bytes", Base::kPlain,
       [](Bytes& b) { b.resize(1024 + 100); }, Rule::kIncompleteRecord, 3, 1124},
      {"bytes after the last entry of a file with recordings", Base::kRecordings,
       [](Bytes& b) { b.resize(b.size() + 10); }, Rule::kIncompleteRecord, 3, kRecordingsEnd + 10},
      {"cut inside the second record", Base::kRecordings, [](Bytes& b) { b.resize(kEntry2 + 100); },
       Rule::kIncompleteRecord, 2, kEntry2 + 100},
      // Reserved bytes, in each of the six gaps
      {"reserved byte 0", Base::kPlain, [](Bytes& b) { b[512] = 1; }, Rule::kReservedByte, 2, 512},
      {"reserved byte between kind and timestamp", Base::kPlain, [](Bytes& b) { b[23] = 1; }, Rule::kReservedByte, 1,
       23},
      {"reserved byte between timestamp and code2", Base::kPlain, [](Bytes& b) { b[1024 + 33] = 0xFF; },
       Rule::kReservedByte, 3, 1057},
      {"reserved byte between value999_copy and odd_digit", Base::kPlain, [](Bytes& b) { b[141] = 0x80; },
       Rule::kReservedByte, 1, 141},
      {"reserved byte just before recording_length", Base::kPlain, [](Bytes& b) { b[512 + 210] = 1; },
       Rule::kReservedByte, 2, 722},
      {"the last reserved byte of a record", Base::kRecordings, [](Bytes& b) { b[kEntry2 + 511] = 1; },
       Rule::kReservedByte, 2, kEntry2 + 511},
      // kind
      {"kind 4", Base::kPlain, [](Bytes& b) { b[22] = 4; }, Rule::kKindRange, 1, 22},
      {"kind 2 in the file with recordings", Base::kRecordings, [](Bytes& b) { b[22] = 2; },
       Rule::kKindWithoutRecording, 1, 22},
      {"kind 3 in the file with recordings (its fields fit kind 3 but for value999)", Base::kRecordings,
       [](Bytes& b) { b[kEntry2 + 22] = 3; }, Rule::kKindWithoutRecording, 2, kEntry2 + 22},
      // TextField encoding
      {"code2 length byte beyond its capacity of 16", Base::kPlain, [](Bytes& b) { b[34] = 17; }, Rule::kTextLength, 1,
       34},
      {"a letter in number", Base::kPlain, [](Bytes& b) { b[512 + 68 + 3] = 'A'; }, Rule::kTextDigit, 2, 583},
      {"a space in code3", Base::kPlain, [](Bytes& b) { b[51 + 2] = ' '; }, Rule::kTextDigit, 1, 53},
      {"a non-zero byte after code3's three digits", Base::kPlain, [](Bytes& b) { b[60] = 1; }, Rule::kTextPadding, 1,
       60},
      {"a digit after number's length, in its last byte", Base::kPlain, [](Bytes& b) { b[99] = '0'; },
       Rule::kTextPadding, 1, 99},
      // Lengths of the codes
      {"code2 of 3 digits", Base::kPlain, [](Bytes& b) { SetText(b, 0, layout::kCode2, "123"); }, Rule::kFieldLength, 1,
       34},
      {"code3 of 2 digits", Base::kPlain, [](Bytes& b) { SetText(b, 0, layout::kCode3, "12"); }, Rule::kFieldLength, 1,
       51},
      {"opt_code4 of 3 digits", Base::kPlain, [](Bytes& b) { SetText(b, 0, layout::kOptCode4, "123"); },
       Rule::kFieldLength, 1, 100},
      {"odd_code4 of 5 digits for kind 1", Base::kPlain, [](Bytes& b) { SetText(b, 512, layout::kOddCode4, "12345"); },
       Rule::kFieldLength, 2, 629},
      // Shapes of number
      {"a number of 7 digits", Base::kPlain, [](Bytes& b) { SetText(b, 0, layout::kNumber, "1234567"); },
       Rule::kNumberShape, 1, 68},
      {"an empty number", Base::kRecordings, [](Bytes& b) { SetText(b, 0, layout::kNumber, ""); }, Rule::kNumberShape,
       1, 68},
      {"5 digits not starting 19", Base::kPlain, [](Bytes& b) { b[1024 + 68 + 2] = '8'; }, Rule::kNumberShape, 3, 1094},
      {"13 digits not starting 00", Base::kPlain, [](Bytes& b) { b[512 + 68 + 1] = '1'; }, Rule::kNumberShape, 2, 581},
      // Fields by kind
      {"odd_code4 empty for kind 3", Base::kPlain, [](Bytes& b) { SetText(b, 1024, layout::kOddCode4, ""); },
       Rule::kFieldForKind, 3, 1141},
      {"odd_code4 filled for kind 0", Base::kPlain, [](Bytes& b) { SetText(b, 0, layout::kOddCode4, "1234"); },
       Rule::kFieldForKind, 1, 117},
      {"value999 (and its copy) for kind 0", Base::kPlain,
       [](Bytes& b) { test::PutU16(b, 136, 5), test::PutU16(b, 138, 5); }, Rule::kFieldForKind, 1, 136},
      {"odd_digit for kind 0", Base::kRecordings, [](Bytes& b) { b[142] = 1; }, Rule::kFieldForKind, 1, 142},
      // Values
      {"value480 of 480", Base::kPlain, [](Bytes& b) { test::PutU16(b, 134, 480); }, Rule::kValueRange, 1, 134},
      {"value999 (and its copy) of 999 for kind 1", Base::kPlain,
       [](Bytes& b) { test::PutU16(b, 512 + 136, 999), test::PutU16(b, 512 + 138, 999); }, Rule::kValueRange, 2, 648},
      {"odd_digit of 10 for kind 3", Base::kPlain, [](Bytes& b) { b[1024 + 142] = 10; }, Rule::kValueRange, 3, 1166},
      {"value999_copy one less than value999", Base::kPlain, [](Bytes& b) { test::PutU16(b, 512 + 138, 997); },
       Rule::kValueCopy, 2, 650},
      // timestamp
      {"the last minute of 2000", Base::kPlain,
       [](Bytes& b) {
         // The 31st breaks the rule on days too, as a row below shows, yet the range is expected
         // here: it is judged before the day.
         SetTime(b, 0, OleTimestamp({2000, 12, 31}, 23, 59));
       },
       Rule::kTimestampRange, 1, 25},
      {"the day after 2010-12-28", Base::kPlain,
       [](Bytes& b) {
         // Even the first minute of the 29th is refused. It goes into entry 2, so the offset is
         // 512 + 25 = 537.
         SetTime(b, 512, OleTimestamp({2010, 12, 29}, 0, 0));
       },
       Rule::kTimestampRange, 2, 537},
      {"NaN", Base::kPlain, [](Bytes& b) { SetTime(b, 0, std::numeric_limits<double>::quiet_NaN()); },
       Rule::kTimestampRange, 1, 25},
      {"minus infinity", Base::kRecordings,
       [](Bytes& b) { SetTime(b, kEntry2, -std::numeric_limits<double>::infinity()); }, Rule::kTimestampRange, 2,
       kEntry2 + 25},
      {"the 29th of February of a leap year", Base::kPlain,
       [](Bytes& b) {
         // The date exists in the calendar and its year is within the range, so what is refused is
         // the day of the month itself.
         SetTime(b, 0, OleTimestamp({2004, 2, 29}, 10, 0));
       },
       Rule::kTimestampDay, 1, 25},
      {"the 31st", Base::kPlain,
       [](Bytes& b) {
         // 23:59 is a whole minute, which leaves the day as the only promise broken.
         SetTime(b, 0, OleTimestamp({2009, 5, 31}, 23, 59));
       },
       Rule::kTimestampDay, 1, 25},
      {"30 seconds past the minute", Base::kPlain, [=](Bytes& b) { SetTime(b, 0, minute + 30.0 / 86400); },
       Rule::kTimestampMinute, 1, 25},
      {"one binary64 step past the minute", Base::kPlain, [=](Bytes& b) { SetTime(b, 0, std::nextafter(minute, 1e9)); },
       Rule::kTimestampRounding, 1, 25},
      // recording_length
      {"recording_length in a plain file", Base::kPlain, [](Bytes& b) { test::PutU32(b, 512 + 211, 46); },
       Rule::kRecordingLengthInPlain, 2, 723},
      {"recording_length one more than the recording", Base::kRecordings, [](Bytes& b) { test::PutU32(b, 211, 21492); },
       Rule::kRecordingLength, 1, 211},
      {"recording_length 0 in the second entry", Base::kRecordings, [](Bytes& b) { test::PutU32(b, kEntry2 + 211, 0); },
       Rule::kRecordingLength, 2, kEntry2 + 211},
      // The recording's header
      {"RIFX instead of RIFF", Base::kRecordings, [](Bytes& b) { b[512 + 3] = 'X'; }, Rule::kRecordingHeader, 1, 515},
      {"RIFF size counting a pad byte", Base::kRecordings, [](Bytes& b) { test::PutU32(b, 512 + 4, 21491 - 8 + 1); },
       Rule::kRecordingHeader, 1, 516},
      {"format 7 (mu-law)", Base::kRecordings, [](Bytes& b) { b[512 + 20] = 7; }, Rule::kRecordingHeader, 1, 532},
      {"two channels", Base::kRecordings, [](Bytes& b) { b[512 + 22] = 2; }, Rule::kRecordingHeader, 1, 534},
      {"8001 samples a second", Base::kRecordings, [](Bytes& b) { test::PutU32(b, 512 + 24, 8001); },
       Rule::kRecordingHeader, 1, 536},
      {"extra format information of 2 bytes", Base::kRecordings, [](Bytes& b) { b[512 + 36] = 2; },
       Rule::kRecordingHeader, 1, 548},
      {"data size one more, in the second entry", Base::kRecordings,
       [](Bytes& b) { test::PutU32(b, kRecording2 + 42, 40553); }, Rule::kRecordingHeader, 2, kRecording2 + 42},
      // Samples
      {"the first sample", Base::kRecordings, [](Bytes& b) { b[558] ^= 1; }, Rule::kRecordingSamples, 1, 558},
      {"the last sample of the file (the clip of 9)", Base::kRecordings, [](Bytes& b) { b.back() ^= 0x80; },
       Rule::kRecordingSamples, 2, kRecordingsEnd - 1},
      {"a pad byte after odd data, as a WAV file of its own would have: entry 2 slides by one", Base::kRecordings,
       [](Bytes& b) { b.insert(b.begin() + kEntry2, 0); }, Rule::kReservedByte, 2, kEntry2 + 23},
      // Cut recordings
      {"cut inside the recording's header", Base::kRecordings, [](Bytes& b) { b.resize(512 + 20); },
       Rule::kIncompleteRecording, 1, 532},
      {"cut inside the samples", Base::kRecordings, [](Bytes& b) { b.resize(22000); }, Rule::kIncompleteRecording, 1,
       22000},
  };
}

TEST(CallFileReaderTest, EachBrokenRuleIsReportedWithItsEntryAndOffset) {
  const Bytes plain = PlainBase();
  const Bytes recordings = RecordingsBase();
  for (const Damage& row : Damages()) {
    // A fresh copy for each row, so that no damage carries over into the next.
    Bytes bytes = row.base == Base::kPlain ? plain : recordings;
    row.damage(bytes);
    // Reads of a few bytes at a time must find the same as whole chunks.
    for (const std::size_t max_read : {SIZE_MAX, std::size_t{7}}) {
      MemoryInputFile input(bytes);
      // 512 is 73 * 7 + 1, so with reads of 7 bytes no read ends where the first record does.
      input.max_read = max_read;
      const ReadOutcome result = test::ReadToEnd(input);
      // Must hold before the lines below dereference the violation; a failure here leaves the
      // remaining rows untried.
      ASSERT_EQ(result.end, ReadEnd::kViolation) << row.comment;
      EXPECT_EQ(result.violation->rule, row.rule) << row.comment << ": " << result.violation->message;
      EXPECT_EQ(result.violation->entry, row.entry) << row.comment;
      EXPECT_EQ(result.violation->offset, row.offset) << row.comment << ": " << result.violation->message;
      // The broken entry is not counted, even when its record was sound and only its recording
      // broke.
      EXPECT_EQ(result.entries, row.entry - 1) << row.comment;
      EXPECT_FALSE(result.violation->message.empty()) << row.comment;
    }
  }
}

TEST(CallFileReaderTest, ReportsTheBrokenByteNearestTheStartOfTheFirstBrokenEntry) {
  Bytes bytes = PlainBase();
  bytes[512 + 99] = '7';  // number padding, entry 2
  bytes[512 + 5] = 1;     // reserved, entry 2: nearer its start
  bytes[1024 + 22] = 9;   // kind, entry 3: a later entry
  const ReadOutcome result = test::ReadToEnd(bytes);
  ASSERT_TRUE(result.violation);
  // The padding byte was damaged first, but position within the record decides, not the order of
  // the edits or of the rules.
  EXPECT_EQ(result.violation->rule, Rule::kReservedByte);
  EXPECT_EQ(result.violation->offset, 517u);
  // The text names both positions: 517 in the file and 517 - 512 = 5 in the record.
  EXPECT_EQ(DescribeViolation(*result.violation),
            "entry 2, byte 517: reserved byte 5 of the record is not zero (0x01)");
}

// Every prefix of a sound file ends on an entry boundary, and is then a sound
// file of fewer entries, or is cut inside a record or a recording, which is
// reported at the prefix's end.
void SweepPrefixes(const Bytes& whole, OutputMode format, const std::vector<std::size_t>& boundaries,
                   std::size_t record_part) {
  // Runs up to and including the full size, so the undamaged file is the last case. `boundaries`
  // must rise from 0 to that size.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const ReadOutcome result = test::ReadToEnd(std::span(whole).first(length));
    // Until a first whole record, only an empty file says what it is.
    ASSERT_EQ(result.format_known, length == 0 || length >= 512) << "prefix " << length;
    // Below 512 bytes the outcome still holds its default format, which would be wrong for a plain
    // file, so it is not compared.
    if (length >= 512) {
      ASSERT_EQ(result.format, format) << "prefix " << length;
    }
    // Ends as the index of the entry the prefix stops in. For the plain file and a length of 1100,
    // boundaries 512 and 1024 are passed and 1536 is not, which gives 2.
    std::size_t entry = 0;  // entries wholly within the prefix
    while (entry + 1 < boundaries.size() && boundaries[entry + 1] <= length) ++entry;
    // Also true for length 0, where no entry is expected and the file is still valid.
    if (length == boundaries[entry]) {
      ASSERT_EQ(result.end, ReadEnd::kValid) << "prefix " << length;
      ASSERT_EQ(result.entries, entry) << "prefix " << length;
      continue;
    }
    ASSERT_EQ(result.end, ReadEnd::kViolation) << "prefix " << length;
    // A prefix that holds exactly the record, 512 bytes past the boundary, already counts as cut
    // in the recording, with none of its bytes there. In the plain file the boundaries lie 512
    // apart, so each cut falls in a record.
    const bool in_record = length - boundaries[entry] < record_part;
    ASSERT_EQ(result.violation->rule, in_record ? Rule::kIncompleteRecord : Rule::kIncompleteRecording)
        << "prefix " << length;
    // A cut is reported where the bytes run out, not where the broken entry begins.
    ASSERT_EQ(result.violation->offset, length) << "prefix " << length;
    ASSERT_EQ(result.violation->entry, entry + 1) << "prefix " << length;
  }
}

TEST(CallFileReaderTest, EveryPrefixOfAPlainFileIsRejectedUnlessItEndsOnARecord) {
  SweepPrefixes(PlainBase(), OutputMode::kPlain, {0, 512, 1024, 1536}, 512);
}

TEST(CallFileReaderTest, EveryPrefixOfAFileWithRecordingsIsRejectedUnlessItEndsOnAnEntry) {
  // The shortest recordings there are: "19" and three 3s, 46 + 19537 bytes.
  const Bytes bytes =
      test::FileWithRecordingsOf({test::SoundRecord(CallKind::k0, "19333"), test::SoundRecord(CallKind::k1, "19333")});
  // 4406 + 6407 + 3 * 2908 = 19537, so an entry takes 20095 bytes. Each of the 40191 prefixes is
  // read from its start, so the cost of the sweep grows with the square of the file's size.
  constexpr std::size_t kEntry = 512 + 46 + 19537;
  ASSERT_EQ(bytes.size(), 2 * kEntry);
  SweepPrefixes(bytes, OutputMode::kWithRecordings, {0, kEntry, 2 * kEntry}, 512);
}

// What a reader gives, entry by entry: each entry's place and its bytes,
// copied, as the views last only until the next call.
struct Given {
  std::uint64_t index;
  std::uint64_t offset;
  Bytes bytes;
  Bytes recording;
  Bytes samples;
};

// Takes the reader by reference and leaves it at its end, so the caller can then ask outcome() why
// the reading stopped.
std::vector<Given> ReadEach(CallFileReader& reader) {
  std::vector<Given> given;
  while (const CallFileEntry* entry = reader.Next()) {
    const auto copy = [](std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); };
    given.push_back(
        {entry->index, entry->offset, copy(entry->bytes), copy(entry->recording()), copy(entry->samples())});
  }
  return given;
}

TEST(CallFileReaderTest, GivesEachEntryWithItsBytesInFileOrderAndNoneOfABrokenOne) {
  // Not const, because one sample is flipped further down, after the readings of the sound file.
  Bytes bytes = RecordingsBase();
  // Whole chunks, and reads that put the entries across several of them.
  for (const std::size_t max_read : {SIZE_MAX, std::size_t{1000}, std::size_t{7}}) {
    MemoryInputFile input(bytes);
    input.max_read = max_read;
    // A new reader each time: one that has reached its end gives no more entries.
    CallFileReader reader(input);
    const std::vector<Given> given = ReadEach(reader);
    ASSERT_EQ(reader.outcome().end, ReadEnd::kValid) << "read " << max_read;
    ASSERT_EQ(given.size(), 2u) << "read " << max_read;
    const std::size_t begins[] = {0, kEntry2};
    const std::size_t ends[] = {kEntry2, kRecordingsEnd};
    for (std::size_t i = 0; i < given.size(); ++i) {
      EXPECT_EQ(given[i].index, i + 1);
      EXPECT_EQ(given[i].offset, begins[i]);
      EXPECT_TRUE(given[i].bytes == Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(begins[i]),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(ends[i])))
          << "entry " << i + 1 << ", read " << max_read << ": " << given[i].bytes.size() << " bytes";
      // Entry 1 gives 22003 - 0 - 512 = 21491 bytes of recording, and 46 fewer, 21445, of samples.
      EXPECT_EQ(given[i].recording.size(), ends[i] - begins[i] - 512) << "entry " << i + 1;
      EXPECT_EQ(given[i].samples.size(), ends[i] - begins[i] - 512 - 46) << "entry " << i + 1;
    }
    // After the end, the end again.
    EXPECT_EQ(reader.Next(), nullptr);
    // The extra call to Next() must not count an entry.
    EXPECT_EQ(reader.outcome().entries, 2u);
  }
  {
    // A plain entry is its record alone.
    const Bytes plain = PlainBase();
    MemoryInputFile input(plain);
    // Full reads of 700 bytes end at 700 and 1400, inside records 2 and 3.
    input.max_read = 700;
    CallFileReader reader(input);
    const std::vector<Given> given = ReadEach(reader);
    ASSERT_EQ(given.size(), 3u);
    for (std::size_t i = 0; i < given.size(); ++i) {
      EXPECT_EQ(given[i].offset, 512 * i);
      EXPECT_TRUE(given[i].bytes == Bytes(plain.begin() + static_cast<std::ptrdiff_t>(512 * i),
                                          plain.begin() + static_cast<std::ptrdiff_t>(512 * (i + 1))))
          << "entry " << i + 1;
      // samples() has to look for an empty recording first: skipping 46 header bytes of an empty
      // span would be out of range.
      EXPECT_TRUE(given[i].recording.empty() && given[i].samples.empty()) << "entry " << i + 1;
    }
  }
  // XOR changes the byte whatever its value, and leaves the record, the header and the samples
  // before it sound.
  bytes[kRecording2 + 46 + 5000] ^= 1;
  MemoryInputFile input(bytes);
  CallFileReader reader(input);
  const std::vector<Given> given = ReadEach(reader);
  // The broken entry is never given, not even the part of it before the break.
  ASSERT_EQ(given.size(), 1u);
  // Checked before the violation is dereferenced below.
  ASSERT_EQ(reader.outcome().end, ReadEnd::kViolation);
  EXPECT_EQ(reader.outcome().violation->entry, 2u);
  // Sample 5000 lies in the second clip (the 1 is 4406 bytes long, the 2 3318).
  EXPECT_EQ(reader.outcome().violation->offset, kRecording2 + 46 + 5000);
  // Samples are counted from 1 within their clip: 5000 - 4406 = 594 lie before it in the clip of
  // 2, so it is sample 595. Undoing the XOR gives the byte the message should have wanted.
  EXPECT_EQ(reader.outcome().violation->message,
            "sample " + std::to_string(5000 - 4406 + 1) + " of 3318 of the recording of digit 2 has the byte " +
                Hex(static_cast<std::uint8_t>(bytes[kRecording2 + 46 + 5000])) + " instead of " +
                Hex(static_cast<std::uint8_t>(bytes[kRecording2 + 46 + 5000] ^ 1)));
  // A broken rule ends the reading for good, just as the end of the file does.
  EXPECT_EQ(reader.Next(), nullptr);
}

TEST(CallFileReaderTest, AReadFailureEndsTheReadingAsSuch) {
  const Bytes bytes = RecordingsBase();
  // In the second record, and in the second recording after the entry's
  // bytes that were read are sound.
  for (const std::size_t fail_at : {kEntry2 + 100, kRecording2 + 1000}) {
    MemoryInputFile failing(bytes);
    // The second position leaves 1000 bytes of the recording readable: the header and 954 samples,
    // all within the first clip.
    failing.fail_at = fail_at;
    CallFileReader reader(failing);
    // The entry before the failure is still given; the one it interrupts is not.
    ASSERT_EQ(ReadEach(reader).size(), 1u) << "failing at " << fail_at;
    const ReadOutcome& unreadable = reader.outcome();
    EXPECT_EQ(unreadable.end, ReadEnd::kReadFailed) << "failing at " << fail_at;
    // The reader looks at its status before calling an entry cut, so a failed read is not mistaken
    // for a file that is too short.
    EXPECT_FALSE(unreadable.violation);
    EXPECT_EQ(unreadable.entries, 1u);
    // The text comes from the input's own status, which shows that the cause reaches the caller.
    EXPECT_NE(unreadable.failure.message().find("injected"), std::string::npos) << unreadable.failure.message();
  }
}

TEST(CallFileReaderTest, EachEntryCarriesItsRecordAsTheFileHoldsItAndItsTime) {
  for (const OutputMode format : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    // Kinds, numbers and dates of every sort, one after another, so that each
    // record follows records unlike it; and reads that cut records in two.
    const Bytes bytes = test::GeneratedFile(format, 600, 5);
    for (const std::size_t max_read : {SIZE_MAX, std::size_t{7}, std::size_t{1000}}) {
      MemoryInputFile input(bytes);
      input.max_read = max_read;
      CallFileReader reader(input);
      std::size_t entries = 0;
      while (const CallFileEntry* entry = reader.Next()) {
        ++entries;
        // Found through the entry's own offset, so a wrong offset fails the comparisons too.
        const auto image = std::span(bytes).subspan(entry->offset, layout::kRecordSize);
        // The reader keeps one record for all entries and copies only the fields into it. A field
        // left out of that copy would still show the value of an earlier record here.
        ASSERT_TRUE(std::equal(image.begin(), image.end(), entry->record.bytes().begin()))
            << "entry " << entry->index << ", read " << max_read;
        ASSERT_TRUE(std::equal(image.begin(), image.end(), entry->record_bytes().begin()))
            << "entry " << entry->index << ", read " << max_read;
        // Works the time out again from the stored timestamp, as the reader may have got it by a
        // different path.
        const TimestampVerdict time = CheckTimestamp(entry->record.timestamp());
        ASSERT_TRUE(time.time) << time.problem;
        EXPECT_EQ(IsoLocalTime(entry->time), IsoLocalTime(*time.time)) << "entry " << entry->index;
        // One side comes from recording_length, the other from the bytes given; in the plain file
        // both are 0.
        EXPECT_EQ(entry->sample_bytes, entry->samples().size()) << "entry " << entry->index;
      }
      ASSERT_EQ(reader.outcome().end, ReadEnd::kValid);
      // Keeps the test from passing on a reader that gives next to nothing, since the checks above
      // run only for entries given.
      ASSERT_GT(entries, 100u);
    }
  }
}

TEST(CallFileReaderTest, ReadsALargeFileThroughBoundedReads) {
  const Bytes bytes = test::GeneratedFile(OutputMode::kWithRecordings, 300, 11);
  // The file has to be much larger than a chunk for the bound to say anything: 8,000,000 bytes are
  // more than seven chunks of 2^20.
  ASSERT_GT(bytes.size(), 8'000'000u);
  MemoryInputFile input(bytes);
  const ReadOutcome result = test::ReadToEnd(input);
  EXPECT_EQ(result.end, ReadEnd::kValid);
  // The limit below completes this one, which alone would also hold for a chunk as large as the
  // file.
  EXPECT_LE(input.largest_request, ChunkedReader::kDefaultChunkSize) << "no read may ask for more than one chunk";
  EXPECT_LE(ChunkedReader::kDefaultChunkSize, std::size_t{1} << 20) << "a chunk is a small, fixed part of memory";
}

}  // namespace
}  // namespace kolvento
