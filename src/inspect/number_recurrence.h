#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/zeroed_memory.h"

namespace kolvento {

// How many distinct numbers NumberRecurrence counts exactly, and how many
// counters its sketch beyond has (fewer for a test).
struct RecurrenceLimits {
  std::size_t exact_numbers = std::size_t{1} << 20;
  std::size_t sketch_counters = 1000;
};

// How often each telephone number of a file calls, in bounded memory. Up
// to an exact limit of distinct numbers (kExactNumbers unless given, more
// than a scenario's population of a million) every count is exact: a number
// of up to 17 digits is held in 12 bytes (its digits packed into 64 bits and
// a 32-bit count), a longer one in 20. The numbers first met beyond that are
// counted by a Space-Saving sketch of kSketchCounters counters, each with the
// count it took over from the number it replaced: a counter's number calls
// at most its count and at least its count less that error, and a number no
// counter holds calls at most as often as the least counter. Past the exact
// limit only what these bounds guarantee is told (Top); the histogram of how
// many numbers call once, twice, ... is then of the numbers held exactly.
//
// A table this size lives in main memory, and a number's slot is a miss of
// the cache: numbers wait in a batch of kBatch, whose slots are fetched
// together before any is counted. A query counts the waiting ones first.
//
// The numbers that call most are kept as the calls come, so that asking
// for them costs no pass over the table: a number's count only goes up, so
// the leaders change only when a number's new count passes the last of them.
class NumberRecurrence {
 public:
  using Limits = RecurrenceLimits;
  static constexpr std::size_t kExactNumbers = Limits{}.exact_numbers;
  static constexpr std::size_t kSketchCounters = Limits{}.sketch_counters;
  static constexpr std::size_t kBatch = 32;

  // GCC's and Clang's 128-bit integer, which -Wpedantic would flag.
  __extension__ using Wide = unsigned __int128;

  // `leaders`: how many of the numbers that call most Top gives.
  explicit NumberRecurrence(std::size_t leaders = 20, Limits limits = {});

  // A number of 1 to 31 digits in 16 bytes, its digits and its length
  // (leading zeros count); never 0.
  using PackedNumber = Wide;
  static PackedNumber Pack(std::string_view number);

  // Makes room at once for `numbers` distinct numbers (at most the exact
  // limit), for a count whose size is known: the table then never grows on
  // the way, each step a copy of every number held.
  void Reserve(std::size_t numbers);

  // `number`: 1 to 31 digits.
  void Add(std::string_view number) { Add(Pack(number)); }
  void Add(PackedNumber number);

  // A number that calls from `at_least` to `calls` times: the same when
  // its calls are counted exactly.
  struct Caller {
    std::string number;
    std::uint64_t calls;
    std::uint64_t at_least;
  };
  struct TopCallers {
    // Up to `leaders` numbers, most first (equal counts: the number that
    // sorts first as text first). Past the exact limit only numbers that are
    // sure to call more than every number left out, each with its bounds;
    // none when no number is.
    std::vector<Caller> callers;
    // Past the exact limit: no number left out calls more often than this.
    std::optional<std::uint64_t> others_at_most;
  };
  TopCallers Top();
  // For each count of calls, how many numbers call that often.
  std::map<std::uint64_t, std::uint64_t> CallsPerNumber();

  bool exact() {
    Settle();
    return sketch_.empty();
  }
  // The distinct numbers held exactly (all of them when exact()).
  std::uint64_t distinct() {
    Settle();
    return held();
  }
  std::size_t exact_limit() const { return limits_.exact_numbers; }

 private:
  // An open-addressing table of packed numbers and their counts; key 0 is
  // an empty slot.
  template <typename Key>
  class CountTable {
   public:
    // `last_capacity`: the slots of the table at its largest.
    explicit CountTable(std::size_t last_capacity) : last_capacity_(last_capacity) {}
    // Counts one call of the number and gives its calls so far; 0,
    // counting nothing, when it is new and the table may hold no more.
    std::uint32_t CountCall(Key key, bool may_add);
    // Room for `more` new numbers without growing on the way.
    void MakeRoom(std::size_t more);
    // Where `key`'s look-up starts, to be fetched ahead (Prefetch below).
    const void* HomeAddress(Key key) const { return &slots_[Home(key)]; }
    std::size_t size() const { return size_; }
    template <typename Visit>
    void ForEach(Visit visit) const {
      for (const Slot& slot : slots_) {
        if (slot.key != 0) visit(slot.key, slot.count);
      }
    }

   private:
    // A key and its count side by side, so that finding one is one miss of
    // the cache; packed, 12 bytes for a short number.
    struct [[gnu::packed]] Slot {
      Key key;
      std::uint32_t count;
    };
    std::size_t Home(Key key) const;
    std::size_t Place(Key key) const;
    void Grow(std::size_t needed);

    std::size_t last_capacity_;
    ZeroedMemory memory_;  // all zeros: every slot empty
    std::span<Slot> slots_;
    std::size_t size_ = 0;
  };

  // Asks for the memory at `address`, to be read soon: its line of the
  // cache. (The next line too was tried: a probe seldom runs into it, and
  // fetching it slowed the pass over the file beside the count.) Written out
  // where it is used: GCC drops a call to a function it finds has no effect,
  // and a prefetch has none it can see.
  static void Prefetch(const void* address) { __builtin_prefetch(address); }
  void AddToSketch(std::string_view number);
  // A number held exactly has just made its `calls`-th call (0: not held).
  void CountedExactly(Wide number, std::uint32_t calls);
  void Lead(Wide number, std::uint32_t calls);
  // Counts the numbers waiting in the batch.
  void Settle();
  std::uint64_t held() const { return short_.size() + long_.size(); }
  bool may_hold() const { return held() < limits_.exact_numbers; }

  Limits limits_;
  std::array<std::uint64_t, kBatch> batch_{};  // packed short numbers waiting to be counted
  std::size_t batched_ = 0;
  CountTable<std::uint64_t> short_;  // numbers of up to 17 digits
  CountTable<Wide> long_;            // the longer ones
  // How many numbers held exactly call how often, kept as the calls come:
  // by count up to kCommonCalls, in a map beyond.
  static constexpr std::uint32_t kCommonCalls = 4096;
  std::array<std::uint64_t, kCommonCalls> numbers_by_calls_{};
  std::map<std::uint64_t, std::uint64_t> numbers_by_more_calls_;
  // The leaders among the numbers held exactly, a heap whose front is the
  // one that would leave first.
  struct Leader {
    std::uint32_t calls;
    Wide order;  // as its digits sort as text
    Wide number;
  };
  static bool Leads(const Leader& a, const Leader& b) {
    return a.calls != b.calls ? a.calls > b.calls : a.order < b.order;
  }
  std::size_t leader_count_;
  std::vector<Leader> leaders_;
  // Space-Saving's counters, beyond the exact numbers: `at_least` is the
  // count less the count taken over.
  std::vector<Caller> sketch_;
  std::unordered_map<std::string, std::size_t> sketch_places_;    // each counter's number
  std::set<std::pair<std::uint64_t, std::size_t>> sketch_order_;  // the counters by count
};

}  // namespace kolvento
