/*
 * Checks what the call writer sends to a file and what it changes in the record, using a fake file
 * system that logs write sizes and can fail a chosen write. The fixture opens a replacement file,
 * a test writes patterned records into it, and the bytes are read back under the temporary name.
 * Expected sizes add up a 512-byte record, a 46-byte header and one clip per digit. Calls written
 * in the same test follow each other in one file.
 */
#include "recording/number_recording.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake_file_system.h"
#include "record/record_layout.h"

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kPath[] = "Rozmowy.XA6";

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
  // The pattern gives neighbouring bytes different values: offsets 0, 1 and 2 hold 3, 10 and 17.
  // Offset 211 holds 200 (1480 modulo 256), so recording_length starts out wrong and passes only
  // if the writer sets it.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  CallRecord record(image);
  record.set_kind(kind);
  record.set_text(layout::kNumber, number);
  return record;
}

// "19123": clips 1, 9, 1, 2, 3 = 4406 + 6407 + 4406 + 3318 + 2908 = 21445 bytes.
constexpr std::uint32_t k19123Data = 21445;
// The 46 header bytes are written as 20 + 18 + 8. This makes 21491, and one whole call takes 512 +
// 21491 = 22003 bytes.
constexpr std::uint32_t k19123Length = 46 + k19123Data;

class WriteCallWithRecordingTest : public ::testing::Test {
 protected:
  WriteCallWithRecordingTest() {
    CreatedFile created = fs_.CreateReplacement(kPath);
    EXPECT_TRUE(created.status.ok()) << created.status.message();
    file_ = std::move(created.file);
  }

  // The tests do not commit the replacement, so its bytes are still under the temporary name.
  const Bytes& Written() { return fs_.files[TemporaryPathFor(kPath)]; }

  // Declared before file_, so the file is destroyed first, while the file system it came from
  // still exists.
  FakeFileSystem fs_;
  std::unique_ptr<OutputFile> file_;
};

TEST_F(WriteCallWithRecordingTest, WritesRecordHeaderAndTheDigitClipsInOrder) {
  CallRecord record = PatternedRecord(CallKind::k0, "19123");
  ASSERT_TRUE(WriteCallWithRecording(record, *file_).ok());

  Bytes expected;
  expected.reserve(512 + k19123Length);
  // Taken after the call, so the expected record already contains the recording_length that the
  // writer set.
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

TEST_F(WriteCallWithRecordingTest, WritesInPiecesOfRecordHeaderPartsAndOneClipEach) {
  // The letter is skipped, since 'a' - '0' is 49 and has no clip. Digits 1, 2 and 3 give the last
  // three sizes.
  CallRecord record = PatternedRecord(CallKind::k1, "12a3");
  ASSERT_TRUE(WriteCallWithRecording(record, *file_).ok());
  const std::vector<std::size_t> expected = {512, 20, 18, 8, 4406, 3318, 2908};
  EXPECT_EQ(fs_.write_sizes, expected);
}

TEST_F(WriteCallWithRecordingTest, ChangesOnlyTheRecordingLengthOfTheRecord) {
  // Three 0s, two 1s and one each of 2 to 9 give 3 * 4417 + 2 * 4406 + 36146 = 58209 bytes of
  // clips.
  CallRecord record = PatternedRecord(CallKind::k0, "0012345678901");
  const CallRecord before = record;
  ASSERT_TRUE(WriteCallWithRecording(record, *file_).ok());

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

TEST_F(WriteCallWithRecordingTest, KindsWithoutRecordingWriteNothing) {
  for (const CallKind kind : {CallKind::k2, CallKind::k3}) {
    CallRecord record = PatternedRecord(kind, "19123");
    const CallRecord before = record;
    EXPECT_TRUE(WriteCallWithRecording(record, *file_).ok()) << KindNumber(kind);
    EXPECT_TRUE(std::ranges::equal(record.bytes(), before.bytes())) << KindNumber(kind);
  }
  EXPECT_EQ(fs_.write_calls, 0u);
  EXPECT_TRUE(Written().empty());
}

TEST_F(WriteCallWithRecordingTest, KindsWithRecordingBothWrite) {
  // Both calls go to the same file, so the expected end is 22003 after the first and 44006 after
  // the second.
  std::size_t end = 0;
  for (const CallKind kind : {CallKind::k0, CallKind::k1}) {
    CallRecord record = PatternedRecord(kind, "19123");
    ASSERT_TRUE(WriteCallWithRecording(record, *file_).ok()) << KindNumber(kind);
    end += 512 + k19123Length;
    EXPECT_EQ(Written().size(), end) << KindNumber(kind);
  }
}

TEST_F(WriteCallWithRecordingTest, SameNumberGivesTheSameRecording) {
  CallRecord first = PatternedRecord(CallKind::k0, "000123456");
  CallRecord second = PatternedRecord(CallKind::k1, "000123456");
  // Kind and timestamp now differ between the records, so equal recordings show that neither
  // enters them.
  second.set_timestamp(45000.5);
  ASSERT_TRUE(WriteCallWithRecording(first, *file_).ok());
  ASSERT_TRUE(WriteCallWithRecording(second, *file_).ok());

  const std::size_t length = first.recording_length();
  ASSERT_EQ(second.recording_length(), length);
  ASSERT_EQ(Written().size(), 2 * (512 + length));
  const auto recording1 = Written().begin() + 512;
  const auto recording2 = recording1 + static_cast<std::ptrdiff_t>(length + 512);
  EXPECT_TRUE(std::equal(recording1, recording1 + static_cast<std::ptrdiff_t>(length), recording2));
}

// Write k fails: the writer returns that failure and attempts nothing after it.
TEST(WriteCallWithRecordingFailure, StopsAtTheFailedWriteAndReturnsIt) {
  const std::vector<std::size_t> sizes = {512, 20, 18, 8, 4406, 6407, 4406, 3318, 2908};
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    // A new file system per round starts the write count and the file's contents from nothing.
    FakeFileSystem fs;
    CreatedFile created = fs.CreateReplacement(kPath);
    ASSERT_TRUE(created.status.ok());
    fs.fail_write_number = k;
    CallRecord record = PatternedRecord(CallKind::k0, "19123");

    const Status status = WriteCallWithRecording(record, *created.file);

    EXPECT_FALSE(status.ok()) << "failing write " << k;
    EXPECT_EQ(status.message(), "write .Rozmowy.XA6.kolvento-tmp: injected failure") << "failing write " << k;
    EXPECT_EQ(fs.write_calls, k + 1) << "failing write " << k;
    // The writes before k must have arrived whole: with k = 4 the first clip fails, and 512 + 20 +
    // 18 + 8 = 558 bytes are in the file.
    const std::size_t before =
        std::accumulate(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(k), std::size_t{0});
    EXPECT_EQ(fs.files[TemporaryPathFor(kPath)].size(), before) << "failing write " << k;
  }
}

}  // namespace
}  // namespace kolvento
