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
// to kExactNumbers distinct numbers every count is exact: a number of up to
// 17 digits is held in 12 bytes (its digits packed into 64 bits and a 32-bit
// count), a longer one in 20. The numbers first met beyond that are counted
// by a Space-Saving sketch of kSketchCounters counters, which finds the
// numbers that call most often with counts at most the stream's length over
// the counters too high; the histogram of how many numbers call once, twice,
// ... is then of the numbers held exactly.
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
  std::uint64_t distinct() const { return short_.size() + long_.size(); }

 private:
  // An open-addressing table of packed numbers and their counts; key 0 is
  // an empty slot.
  template <typename Key>
  class CountTable {
   public:
    // The number's count, made 0 when it is new; none when it is new and
    // the table may hold no more.
    std::uint32_t* Find(Key key, bool may_add);
    std::size_t size() const { return size_; }
    template <typename Visit>
    void ForEach(Visit visit) const {
      for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] != 0) visit(keys_[i], counts_[i]);
      }
    }

   private:
    std::size_t Slot(Key key) const;
    void Grow();

    std::vector<Key> keys_;
    std::vector<std::uint32_t> counts_;
    std::size_t size_ = 0;
  };

  // GCC's and Clang's 128-bit integer, which -Wpedantic would flag.
  __extension__ using Wide = unsigned __int128;

  void AddToSketch(std::string_view number);

  CountTable<std::uint64_t> short_;                               // numbers of up to 17 digits
  CountTable<Wide> long_;                                         // the longer ones
  std::vector<Caller> sketch_;                                    // Space-Saving's counters, beyond the exact numbers
  std::unordered_map<std::string, std::size_t> sketch_places_;    // each counter's number
  std::set<std::pair<std::uint64_t, std::size_t>> sketch_order_;  // the counters by count
};

}  // namespace kolvento
