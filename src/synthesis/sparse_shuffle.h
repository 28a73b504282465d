#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "synthesis/random_source.h"

namespace kolvento {

// Fisher and Yates's shuffle of the indices 0 to n - 1, taken one step at a
// time: step j swaps place j with place j + draw(n - j), and gives the index
// that lands at place j. The first k steps give k distinct indices, a
// uniform draw without replacement, for any n below 2^32.
//
// Only the places the steps have moved are held, in an open-addressed table
// of 8 bytes a slot that is never more than half full, so k steps take about
// 16 to 32 bytes each whatever n is: a population of a million numbers drawn
// from a pattern of a billion needs some 16 MB here, against some 40 in a
// node-based map.
class SparseShuffle {
 public:
  explicit SparseShuffle(std::uint32_t n) : n_(n) {}

  // Whether every index has been given.
  bool done() const { return step_ == n_; }

  // The next step's index; only while not done().
  std::uint32_t Next(RandomSource& random);

 private:
  struct Slot {
    std::uint32_t place;
    std::uint32_t index;
  };
  // Never a place: places are below n, which is below 2^32.
  static constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

  // The index at `place`: the one a step moved there, or its own.
  std::uint32_t At(std::uint32_t place) const;
  void Put(std::uint32_t place, std::uint32_t index);
  // The slot that holds `place`, or the empty slot where it would go.
  std::size_t SlotOf(std::uint32_t place) const;
  void Grow();

  std::uint64_t n_;
  std::uint64_t step_ = 0;
  std::vector<Slot> slots_;  // a power of two of them, or none yet
  std::size_t used_ = 0;
};

}  // namespace kolvento
