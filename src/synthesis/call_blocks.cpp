/*
 * Draws one seed's calls in order, block by block. Each block has its own freshly seeded source,
 * so a sequence can begin at any block.
 */
#include "synthesis/call_blocks.h"

#include "synthesis/call_synthesis.h"

namespace kolvento {

Mt19937Source BlockSource(std::uint32_t seed, std::uint32_t block) {
  if (block == 0) return Mt19937Source(seed);
  std::seed_seq seeds{seed, block};
  return Mt19937Source(seeds);
}

CallSequence::CallSequence(std::uint32_t seed, std::uint32_t first_block)
    : seed_(seed), block_(first_block), source_(BlockSource(seed, first_block)) {}

void CallSequence::Next(CallRecord& record) {
  if (calls_left_in_block_ == 0) {
    // Reseeding waits for the next call: call 10000 is the first from block 1.
    source_ = BlockSource(seed_, ++block_);
    calls_left_in_block_ = kCallsPerBlock;
  }
  SynthesizeCall(source_, record);
  --calls_left_in_block_;
}

}  // namespace kolvento
