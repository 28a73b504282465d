#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kolvento {

// How often each telephone number of a file calls, in bounded memory. Up
// to kExactNumbers distinct numbers every count is exact, each number held
// in 20 bytes (its digits packed into 128 bits, and a 32-bit count); the
// numbers first met beyond that are counted by a Space-Saving sketch of
// kSketchCounters counters, which finds the numbers that call most often
// with counts that are at most the sketch's least count too high, and the
// histogram of how many numbers call once, twice, ... is then an estimate
// from the numbers held exactly.
class NumberRecurrence {
 public:
  static constexpr std::size_t kExactNumbers = std::size_t{1} << 20;
  static constexpr std::size_t kSketchCounters = 1000;

  // `number`: 1 to 31 digits.
  void Add(std::string_view number);

  struct Caller {
    std::string number;
    std::uint64_t calls;
  };
  // The numbers that call most, most first (equal counts: the smaller number first).
  std::vector<Caller> Top(std::size_t count) const;
  // For each count of calls, how many numbers call that often.
  std::map<std::uint64_t, std::uint64_t> CallsPerNumber() const;

  bool exact() const { return sketch_.empty(); }
  // The distinct numbers held exactly (all of them when exact()).
  std::uint64_t distinct() const { return size_; }

 private:
  // GCC's and Clang's 128-bit integer, which -Wpedantic would flag.
  __extension__ using Key = unsigned __int128;

  std::size_t Slot(Key key) const;
  void Grow();
  void AddToSketch(std::string_view number);

  std::vector<Key> keys_;  // 0: an empty slot
  std::vector<std::uint32_t> counts_;
  std::size_t size_ = 0;
  std::vector<Caller> sketch_;                                    // Space-Saving's counters, beyond the exact numbers
  std::unordered_map<std::string, std::size_t> sketch_places_;    // each counter's number
  std::set<std::pair<std::uint64_t, std::size_t>> sketch_order_;  // the counters by count
};

}  // namespace kolvento
