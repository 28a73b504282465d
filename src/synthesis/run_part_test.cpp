/*
 * Checks how a run's calls are shared among parts, first as bare ranges and then as generated
 * output. Fixed cases pin exact bounds, and a sweep of counts and part numbers follows each range
 * into the next. The last test feeds those ranges to generators and compares a digest gathered
 * over the parts with that of one undivided run.
 */
#include "synthesis/run_part.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "synthesis/generated_calls.h"
#include "test_support/entry_digest.h"

namespace kolvento {
namespace {

TEST(RunPartTest, PartsTakeWholeBlocks) {
  struct Case {
    const char* comment;
    std::int64_t calls;
    RunPart part;
    CallRange expected;
  };
  // For 70001 calls in 3 parts, part 2 runs from block floor(8·1/3) = 2 to before block
  // floor(8·2/3) = 5, so calls 20000 to 49999. The run's end is cut to the count: 80000 becomes
  // 70001.
  const Case cases[] = {
      {"one part is the whole run", 70001, {1, 1}, {0, 70001}},
      {"8 blocks in 7 parts: the first has one", 70001, {1, 7}, {0, 10000}},
      {"8 blocks in 7 parts: the last has two, the short one last", 70001, {7, 7}, {60000, 70001}},
      {"8 blocks in 3 parts: floor(8/3) = 2", 70001, {1, 3}, {0, 20000}},
      {"8 blocks in 3 parts: blocks 2 to 4", 70001, {2, 3}, {20000, 50000}},
      {"8 blocks in 3 parts: blocks 5 to 7", 70001, {3, 3}, {50000, 70001}},
      {"one block, three parts: the first two are empty", 5, {1, 3}, {0, 0}},
      {"one block, three parts: the second is empty", 5, {2, 3}, {0, 0}},
      {"one block, three parts: the last has it", 5, {3, 3}, {0, 5}},
      {"a billion calls, the middle of a thousand parts", 1'000'000'000, {500, 1000}, {499'000'000, 500'000'000}},
      {"the largest N", 1'000'000'000, {4294967295, 4294967295}, {999'990'000, 1'000'000'000}},
  };
  for (const Case& c : cases) {
    const CallRange got = CallsOfPart(c.calls, c.part);
    EXPECT_EQ(got.first, c.expected.first) << c.comment;
    EXPECT_EQ(got.end, c.expected.end) << c.comment;
  }
}

// Whatever the count and N, the parts in order tile the run exactly, and each
// starts at a block, which is where a part's generator can start.
TEST(RunPartTest, PartsInOrderAreTheWholeRun) {
  // The counts sit on and around a block's edge; the largest makes 13 blocks, so 17 parts leave
  // some empty for every count.
  for (std::int64_t calls : {1, 9999, 10000, 10001, 70001, 123456}) {
    for (std::int64_t n = 1; n <= 17; ++n) {
      std::int64_t next = 0;
      for (std::int64_t k = 1; k <= n; ++k) {
        const CallRange range = CallsOfPart(calls, {k, n});
        ASSERT_EQ(range.first, next) << calls << " calls, part " << k << "/" << n;
        // A range running backwards could still meet its neighbours, so the chain of equal ends
        // alone would not catch it.
        ASSERT_LE(range.first, range.end);
        if (range.size() > 0) {
          ASSERT_EQ(range.first % 10000, 0);
        }
        next = range.end;
      }
      // Without this, parts that join up but stop short of the run's end would pass.
      ASSERT_EQ(next, calls) << calls << " calls in " << n << " parts";
    }
  }
}

// 70001 calls are 8 blocks, the last of one call, so that with every N here
// each part has at least one block.
TEST(RunPartTest, PartsConcatenatedAreTheWholeFile) {
  const std::int64_t calls = 70001;
  for (OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
    SCOPED_TRACE(std::string(OutputFileName(mode)));
    test::EntryDigest whole;
    GeneratedCalls all(31, mode, {0, calls});
    whole.Add(all);
    ASSERT_EQ(whole.calls, calls);

    for (std::int64_t n : {1, 2, 3, 4, 7}) {
      test::EntryDigest parts;
      for (std::int64_t k = 1; k <= n; ++k) {
        const CallRange range = CallsOfPart(calls, {k, n});
        // With N = 7 the last part takes blocks 6 and 7, 10001 calls; the others take 10000 each.
        EXPECT_GE(range.size(), 10000) << "part " << k << "/" << n << " has a block";
        // Each part gets the same seed but a fresh generator, so nothing carries over from the
        // part before.
        GeneratedCalls part(31, mode, range);
        parts.Add(part);
      }
      EXPECT_EQ(parts.calls, calls) << n << " parts";
      EXPECT_EQ(parts.bytes, whole.bytes) << n << " parts";
      EXPECT_EQ(parts.value, whole.value) << n << " parts";
    }
  }
}

}  // namespace
}  // namespace kolvento
