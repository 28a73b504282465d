#include "callfile/call_entry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "callfile/record_layout.h"
#include "callfile/recording_format.h"

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Clips straight from the committed files, not through the built-in bank.
Bytes ClipFile(int digit) {
  const std::string path = std::string(KOLVENTO_CLIPS_DIR) + "/" + std::to_string(digit) + ".al";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record whose every byte is set to something, so that any stray change shows.
CallRecord PatternedRecord(CallKind kind, std::string_view number) {
  std::array<std::uint8_t, layout::kRecordSize> image;
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  CallRecord record(image);
  record.set_kind(kind);
  record.set_text(layout::kNumber, number);
  return record;
}

// "19123": clips 1, 9, 1, 2, 3 = 4406 + 6407 + 4406 + 3318 + 2908 = 21445 bytes.
constexpr std::uint32_t k19123Data = 21445;
constexpr std::uint32_t k19123Length = 46 + k19123Data;

class CallEntryTest : public ::testing::Test {
 protected:
  // Appends the call's entry in the file with recordings.
  void Encode(CallRecord& record) { AppendCallEntry(record, OutputMode::kWithRecordings, entry_); }
  const Bytes& Written() const { return entry_; }

  Bytes entry_;
};

TEST_F(CallEntryTest, IsTheRecordTheHeaderAndTheDigitClipsInOrder) {
  CallRecord record = PatternedRecord(CallKind::k0, "19123");
  Encode(record);

  Bytes expected;
  expected.reserve(512 + k19123Length);
  expected.insert(expected.end(), record.bytes().begin(), record.bytes().end());
  const RecordingHeaderBytes header = RecordingHeader(k19123Data);  // pinned byte by byte in its own test
  expected.insert(expected.end(), header.begin(), header.end());
  for (int digit : {1, 9, 1, 2, 3}) {
    const Bytes clip = ClipFile(digit);
    expected.insert(expected.end(), clip.begin(), clip.end());
  }
  // D is odd and nothing pads it: the file ends right after the last clip.
  ASSERT_EQ(Written().size(), 512u + k19123Length);
  EXPECT_TRUE(Written() == expected);
  EXPECT_EQ(record.recording_length(), k19123Length);
}

// A character that is not a digit has no clip and is not voiced.
TEST_F(CallEntryTest, ACharacterThatIsNotADigitIsNotVoiced) {
  CallRecord record = PatternedRecord(CallKind::k1, "12a3");
  Encode(record);
  EXPECT_EQ(Written().size(), 512u + 46u + 4406u + 3318u + 2908u);
  EXPECT_EQ(record.recording_length(), 46u + 4406u + 3318u + 2908u);
}

// In the plain file an entry is the record as it is, recording_length left 0.
TEST(PlainCallEntryTest, IsTheRecordAsItIs) {
  for (const CallKind kind : {CallKind::k0, CallKind::k1, CallKind::k2, CallKind::k3}) {
    CallRecord record = PatternedRecord(kind, "19123");
    record.set_recording_length(0);
    const CallRecord before = record;
    Bytes entry;
    AppendCallEntry(record, OutputMode::kPlain, entry);
    EXPECT_TRUE(std::ranges::equal(entry, before.bytes())) << KindNumber(kind);
    EXPECT_EQ(record.recording_length(), 0u) << KindNumber(kind);
  }
}

TEST_F(CallEntryTest, ChangesOnlyTheRecordingLengthOfTheRecord) {
  CallRecord record = PatternedRecord(CallKind::k0, "0012345678901");
  const CallRecord before = record;
  Encode(record);

  // recording_length is the little-endian u32 at bytes 211..214.
  const std::uint32_t length = 46 + 58209;  // see RecordingLength cases
  EXPECT_EQ(record.u32(211), length);
  for (std::size_t i = 0; i < layout::kRecordSize; ++i) {
    if (i >= 211 && i < 215) continue;
    ASSERT_EQ(record.bytes()[i], before.bytes()[i]) << "offset " << i;
  }
  // The record as written is the updated one.
  EXPECT_TRUE(std::equal(record.bytes().begin(), record.bytes().end(), Written().begin()));
}

TEST_F(CallEntryTest, KindsWithoutRecordingHaveNoEntry) {
  for (const CallKind kind : {CallKind::k2, CallKind::k3}) {
    CallRecord record = PatternedRecord(kind, "19123");
    const CallRecord before = record;
    Encode(record);
    EXPECT_TRUE(std::ranges::equal(record.bytes(), before.bytes())) << KindNumber(kind);
  }
  EXPECT_TRUE(Written().empty());
}

TEST_F(CallEntryTest, KindsWithRecordingBothHaveOne) {
  std::size_t end = 0;
  for (const CallKind kind : {CallKind::k0, CallKind::k1}) {
    CallRecord record = PatternedRecord(kind, "19123");
    Encode(record);
    end += 512 + k19123Length;
    EXPECT_EQ(Written().size(), end) << KindNumber(kind);
  }
}

TEST_F(CallEntryTest, SameNumberGivesTheSameRecording) {
  CallRecord first = PatternedRecord(CallKind::k0, "000123456");
  CallRecord second = PatternedRecord(CallKind::k1, "000123456");
  second.set_timestamp(45000.5);
  Encode(first);
  Encode(second);

  const std::size_t length = first.recording_length();
  ASSERT_EQ(second.recording_length(), length);
  ASSERT_EQ(Written().size(), 2 * (512 + length));
  const auto recording1 = Written().begin() + 512;
  const auto recording2 = recording1 + static_cast<std::ptrdiff_t>(length + 512);
  EXPECT_TRUE(std::equal(recording1, recording1 + static_cast<std::ptrdiff_t>(length), recording2));
}

}  // namespace
}  // namespace kolvento
