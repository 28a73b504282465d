#include "synthesis/call_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kolvento {
namespace {

// A part of a run starts at a later block; its calls must be those the whole
// run draws there, across the boundaries of the blocks that follow too.
TEST(CallBlocksTest, ASequenceFromAnyBlockContinuesTheWholeRun) {
  const std::uint32_t seed = 77;
  CallSequence whole(seed, 0);
  CallSequence from_block_1(seed, 1);
  CallSequence from_block_2(seed, 2);
  CallRecord expected, got;
  for (int call = 0; call < 3 * kCallsPerBlock + 10; ++call) {
    whole.Next(expected);
    for (auto [sequence, first_call] : {std::pair{&from_block_1, 10000}, std::pair{&from_block_2, 20000}}) {
      if (call < first_call) continue;
      sequence->Next(got);
      ASSERT_TRUE(std::ranges::equal(expected.bytes(), got.bytes())) << "call " << call << " from " << first_call;
    }
  }
}

// Two runs that differ only in their seed differ in every block, so a block
// never repeats another seed's block 0.
TEST(CallBlocksTest, EveryBlockDependsOnTheSeed) {
  for (std::uint32_t block : {0u, 1u, 99999u}) {
    Mt19937Source a = BlockSource(1, block);
    Mt19937Source b = BlockSource(2, block);
    Mt19937Source a_again = BlockSource(1, block);
    Mt19937Source next = BlockSource(1, block + 1);
    int same_as_other_seed = 0, same_as_next_block = 0;
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t value = a.Draw(1u << 31);
      ASSERT_EQ(value, a_again.Draw(1u << 31)) << "the same block is drawn the same way twice";
      same_as_other_seed += value == b.Draw(1u << 31);
      same_as_next_block += value == next.Draw(1u << 31);
    }
    EXPECT_LT(same_as_other_seed, 2) << "block " << block;
    EXPECT_LT(same_as_next_block, 2) << "block " << block;
  }
}

}  // namespace
}  // namespace kolvento
