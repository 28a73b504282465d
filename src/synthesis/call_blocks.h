#pragma once

#include <cstdint>

#include "callfile/call_record.h"
#include "synthesis/random_source.h"

namespace kolvento {

// The calls of a run are drawn in blocks of 10000 calls: block b holds calls
// 10000·b to 10000·b + 9999. Block 0 is drawn from std::mt19937 seeded with
// the seed itself, so every file of up to 10000 calls is what it always was; block b >= 1 from std::mt19937 seeded with
// std::seed_seq{seed, b}. Any block can thus be made without drawing the ones
// before it, and a run of N calls is the first N calls of any longer run.
inline constexpr std::int64_t kCallsPerBlock = 10000;

// The blocks that hold `count` calls (the last one may be short).
constexpr std::int64_t BlockCount(std::int64_t count) { return (count + kCallsPerBlock - 1) / kCallsPerBlock; }

// The random source that draws block `block` of the run seeded with `seed`.
Mt19937Source BlockSource(std::uint32_t seed, std::uint32_t block);

// The calls of one seed in order, from the first call of block `first_block` on.
class CallSequence {
 public:
  CallSequence(std::uint32_t seed, std::uint32_t first_block);

  // Zeroes `record` and fills it with the next call.
  void Next(CallRecord& record);

 private:
  std::uint32_t seed_;
  std::uint32_t block_;
  std::int64_t calls_left_in_block_ = kCallsPerBlock;
  Mt19937Source source_;
};

}  // namespace kolvento
