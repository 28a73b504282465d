#include "synthesis/generated_calls.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(InputFile& input, std::size_t piece) {
  Bytes bytes;
  std::vector<std::uint8_t> buffer(piece);
  for (ReadResult read = input.Read(buffer); read.count > 0; read = input.Read(buffer)) {
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.count));
  }
  return bytes;
}

// The calls' entries one after another, as NextEntry() makes them.
Bytes EntriesOf(OutputMode mode, std::int64_t count, std::uint32_t seed) {
  GeneratedCalls calls(seed, mode, {0, count});
  Bytes bytes;
  while (const auto entry = calls.NextEntry()) bytes.insert(bytes.end(), entry->begin(), entry->end());
  return bytes;
}

// Read in pieces that cut records and clips anywhere, the calls are their
// entries one after another, in both modes.
TEST(GeneratedCallsTest, ReadInAnyPiecesIsTheEntriesInOrder) {
  for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{511}, std::size_t{5000}, std::size_t{1} << 20}) {
      GeneratedCalls calls(11, mode, {0, 300});
      const Bytes bytes = ReadAll(calls, piece);
      EXPECT_GT(bytes.size(), mode == OutputMode::kPlain ? 150000u : 4000000u);
      EXPECT_TRUE(bytes == EntriesOf(mode, 300, 11)) << "pieces of " << piece;
      EXPECT_EQ(calls.calls_made(), 300);
    }
  }
}

// A part's calls, read alone, are the same part of the whole run's file.
TEST(GeneratedCallsTest, APartsCallsAreThatPartOfTheRun) {
  const Bytes whole = EntriesOf(OutputMode::kPlain, 25001, 4);
  std::size_t at = 0;
  for (std::int64_t k = 1; k <= 3; ++k) {
    const CallRange range = CallsOfPart(25001, {k, 3});
    GeneratedCalls calls(4, OutputMode::kPlain, range);
    const Bytes part = ReadAll(calls, 65536);
    ASSERT_LE(at + part.size(), whole.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(at))) << k;
    at += part.size();
  }
  EXPECT_EQ(at, whole.size());
}

// Calls of kinds 2 and 3 have no entry in the file with recordings, and are
// still calls made.
TEST(GeneratedCallsTest, CallsLeftOutOfTheFileAreStillCallsMade) {
  GeneratedCalls calls(1, OutputMode::kWithRecordings, {0, 200});
  int empty = 0;
  int calls_seen = 0;
  while (const auto entry = calls.NextEntry()) {
    ++calls_seen;
    if (entry->empty()) {
      ++empty;
      EXPECT_FALSE(HasRecording(calls.record().kind()));
    } else {
      EXPECT_TRUE(HasRecording(calls.record().kind()));
      EXPECT_EQ(entry->size(), 512u + calls.record().recording_length());
    }
  }
  EXPECT_EQ(calls_seen, 200);
  EXPECT_GT(empty, 0);
  EXPECT_LT(empty, 200);
}

}  // namespace
}  // namespace kolvento
