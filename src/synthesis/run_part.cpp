#include "synthesis/run_part.h"

#include <algorithm>

#include "synthesis/call_blocks.h"

namespace kolvento {

CallRange CallsOfPart(std::int64_t calls, RunPart part) {
  // B ≤ 10^8 blocks for any count the front ends take, and N < 2^32, so the
  // products stay far inside 64 bits.
  const std::int64_t blocks = BlockCount(calls);
  const std::int64_t first_block = blocks * (part.index - 1) / part.count;
  const std::int64_t end_block = blocks * part.index / part.count;
  return {std::min(first_block * kCallsPerBlock, calls), std::min(end_block * kCallsPerBlock, calls)};
}

}  // namespace kolvento
