#include "inspect/number_recurrence.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kolvento {
namespace {

using Wide = NumberRecurrence::Wide;

constexpr std::size_t kMaxShortDigits = 17;
// At most three quarters full, where linear probing still finds a slot in
// a few steps (its line of the cache is fetched ahead): 2^20 numbers in
// 1,398,102 slots, 16 MB of short numbers. The table grows in three steps,
// each a page fault or a huge page's worth of memory made at once: 4096
// slots from the heap, the slots of one huge page (174,762 short numbers),
// then the whole table, so that the old and the new table never take much
// more together.
constexpr std::size_t kFirstCapacity = 4096;
constexpr std::size_t LastCapacity(std::size_t exact_numbers) { return exact_numbers * 4 / 3 + 1; }

// The digits as one integer, shifted to leave room for the length (leading
// zeros count), plus one so that no number is 0, the empty slot.
// Eight digits at once, from their characters read as one little-endian
// word: pairs, then fours, then all eight (the well-known SWAR conversion),
// in place of a chain of eight multiplications each waiting for the last.
std::uint64_t EightDigits(const char* digits) {
  std::uint64_t word = 0;
  std::memcpy(&word, digits, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  word -= 0x3030303030303030;
  word = word * 10 + (word >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  constexpr std::uint64_t kHundredAndMillion = 100 + (std::uint64_t{1000000} << 32);
  constexpr std::uint64_t kOneAndTenThousand = 1 + (std::uint64_t{10000} << 32);
  return ((word & kPairs) * kHundredAndMillion + ((word >> 16) & kPairs) * kOneAndTenThousand) >> 32;
}

template <typename Key>
Key PackDigits(std::string_view number) {
  Key value = 0;
  std::size_t at = 0;
  for (; number.size() - at >= 8; at += 8) value = value * 100000000 + EightDigits(number.data() + at);
  for (; at < number.size(); ++at) value = value * 10 + static_cast<unsigned>(number[at] - '0');
  return ((value << 5) | number.size()) + 1;
}

template <typename Key>
std::string Unpack(Key key) {
  key -= 1;
  const auto length = static_cast<std::size_t>(key & 31);
  Key value = key >> 5;
  std::string number(length, '0');
  for (std::size_t i = length; i-- > 0;) {
    number[i] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  return number;
}

// A packed number as a key that sorts as its digits do: left-aligned to 31
// digits, so that "2" follows "19", then by length, so that "1" precedes
// "10".
constexpr std::array<Wide, 32> kPowersOfTen = [] {
  std::array<Wide, 32> powers{};
  Wide power = 1;
  for (Wide& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

Wide DigitOrder(Wide number) {
  number -= 1;
  const auto length = static_cast<std::size_t>(number & 31);
  return ((number >> 5) * kPowersOfTen[31 - length]) << 5 | length;
}

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t HashOf(std::uint64_t key) { return Mix(key); }
std::uint64_t HashOf(Wide key) {
  return Mix(static_cast<std::uint64_t>(key) ^ Mix(static_cast<std::uint64_t>(key >> 64)));
}

bool MoreCalls(const NumberRecurrence::Caller& a, const NumberRecurrence::Caller& b) {
  return a.calls != b.calls ? a.calls > b.calls : a.number < b.number;
}

}  // namespace

template <typename Key>
std::size_t NumberRecurrence::CountTable<Key>::Home(Key key) const {
  // The hash scaled to the capacity, which need not be a power of two.
  return static_cast<std::size_t>((static_cast<Wide>(HashOf(key)) * slots_.size()) >> 64);
}

template <typename Key>
std::size_t NumberRecurrence::CountTable<Key>::Place(Key key) const {
  std::size_t slot = Home(key);
  while (slots_[slot].key != 0 && slots_[slot].key != key) slot = slot + 1 == slots_.size() ? 0 : slot + 1;
  return slot;
}

template <typename Key>
void NumberRecurrence::CountTable<Key>::Grow(std::size_t needed) {
  const ZeroedMemory old_memory = std::move(memory_);
  const std::span<const Slot> old_slots = slots_;
  constexpr std::size_t kHugePageCapacity = ZeroedMemory::kHugePage / sizeof(Slot);
  static_assert(kFirstCapacity < kHugePageCapacity);
  // The first step that holds `needed` numbers at most three quarters full.
  std::size_t capacity = last_capacity_;
  for (const std::size_t step : {kFirstCapacity, kHugePageCapacity}) {
    if (step > old_slots.size() && step < last_capacity_ && needed * 4 <= step * 3) {
      capacity = step;
      break;
    }
  }
  memory_ = ZeroedMemory(capacity * sizeof(Slot));
  slots_ = std::span(static_cast<Slot*>(memory_.data()), capacity);
  // The old slots in blocks, each block's new places fetched together.
  constexpr std::size_t kBlock = 64;
  for (std::size_t start = 0; start < old_slots.size(); start += kBlock) {
    const std::size_t end = std::min(start + kBlock, old_slots.size());
    for (std::size_t i = start; i < end; ++i) {
      if (old_slots[i].key != 0) Prefetch(HomeAddress(old_slots[i].key));
    }
    for (std::size_t i = start; i < end; ++i) {
      if (old_slots[i].key != 0) slots_[Place(old_slots[i].key)] = old_slots[i];
    }
  }
}

template <typename Key>
void NumberRecurrence::CountTable<Key>::MakeRoom(std::size_t more) {
  if (slots_.empty() || ((size_ + more) * 4 > slots_.size() * 3 && slots_.size() < last_capacity_)) Grow(size_ + more);
}

NumberRecurrence::NumberRecurrence(std::size_t leaders, Limits limits)
    : limits_(limits),
      short_(LastCapacity(limits.exact_numbers)),
      long_(LastCapacity(limits.exact_numbers)),
      leader_count_(leaders) {
  leaders_.reserve(leaders + 1);
}

void NumberRecurrence::Reserve(std::size_t numbers) { short_.MakeRoom(std::min(numbers, limits_.exact_numbers)); }

template <typename Key>
std::uint32_t NumberRecurrence::CountTable<Key>::CountCall(Key key, bool may_add) {
  MakeRoom(1);
  Slot& slot = slots_[Place(key)];
  if (slot.key == key) return slot.count += 1;
  if (!may_add) return 0;
  slot = Slot{key, 1};
  ++size_;
  return 1;
}

NumberRecurrence::PackedNumber NumberRecurrence::Pack(std::string_view number) {
  // Nearly every number fits 64 bits, where the arithmetic is cheaper; the
  // packed value is the same.
  if (number.size() <= kMaxShortDigits) return PackDigits<std::uint64_t>(number);
  return PackDigits<Wide>(number);
}

void NumberRecurrence::Add(PackedNumber number) {
  // A short number's key is its packed form narrowed: the same digits and length.
  if (((number - 1) & 31) > kMaxShortDigits) {
    Settle();  // the numbers before it first: the first ones met up to the limit are held exactly
    const std::uint32_t calls = long_.CountCall(number, may_hold());
    if (calls == 0) AddToSketch(Unpack(number));
    CountedExactly(number, calls);
    return;
  }
  if (batched_ == 0) short_.MakeRoom(kBatch);
  const auto key = static_cast<std::uint64_t>(number);
  Prefetch(short_.HomeAddress(key));
  batch_[batched_++] = key;
  if (batched_ == kBatch) Settle();
}

void NumberRecurrence::Settle() {
  for (std::size_t i = 0; i < batched_; ++i) {
    const std::uint32_t calls = short_.CountCall(batch_[i], may_hold());
    if (calls == 0) AddToSketch(Unpack(batch_[i]));
    CountedExactly(batch_[i], calls);
  }
  batched_ = 0;
}

void NumberRecurrence::AddToSketch(std::string_view number) {
  std::size_t place = 0;
  if (const auto found = sketch_places_.find(std::string(number)); found != sketch_places_.end()) {
    place = found->second;
  } else if (sketch_.size() < limits_.sketch_counters) {
    place = sketch_.size();
    sketch_.push_back({std::string(number), 0, 0});
    sketch_places_.emplace(number, place);
    sketch_order_.emplace(0, place);
  } else {
    // Space-Saving: the least counter takes the new number, and its count,
    // which the new number need not have made.
    place = sketch_order_.begin()->second;
    sketch_places_.erase(sketch_[place].number);
    sketch_[place].number = std::string(number);
    sketch_[place].at_least = 0;
    sketch_places_.emplace(number, place);
  }
  sketch_order_.erase({sketch_[place].calls, place});
  ++sketch_[place].calls;
  ++sketch_[place].at_least;
  sketch_order_.emplace(sketch_[place].calls, place);
}

NumberRecurrence::TopCallers NumberRecurrence::Top() {
  Settle();
  TopCallers top;
  std::vector<Caller>& callers = top.callers;
  callers.reserve(leaders_.size() + sketch_.size());
  for (const Leader& leader : leaders_) callers.push_back({Unpack(leader.number), leader.calls, leader.calls});
  if (sketch_.empty()) {
    const auto end =
        callers.size() > leader_count_ ? callers.begin() + static_cast<std::ptrdiff_t>(leader_count_) : callers.end();
    std::partial_sort(callers.begin(), end, callers.end(), MoreCalls);
    callers.erase(end, callers.end());
    return top;
  }
  // Past the exact limit: a number held exactly but not a leader calls at
  // most as often as the last leader, one no counter holds at most as often
  // as the least counter once all are taken.
  std::uint64_t outside = 0;
  if (leaders_.size() == leader_count_ && !leaders_.empty()) outside = leaders_.front().calls;
  if (sketch_.size() == limits_.sketch_counters) outside = std::max(outside, sketch_order_.begin()->first);
  callers.insert(callers.end(), sketch_.begin(), sketch_.end());
  std::sort(callers.begin(), callers.end(), [](const Caller& a, const Caller& b) {
    if (a.at_least != b.at_least) return a.at_least > b.at_least;
    return MoreCalls(a, b);
  });
  // The most the callers from each place on may call.
  std::vector<std::uint64_t> most_from(callers.size() + 1, outside);
  for (std::size_t i = callers.size(); i-- > 0;) most_from[i] = std::max(most_from[i + 1], callers[i].calls);
  // The most callers that each call more than every other number may.
  std::size_t sure = std::min(leader_count_, callers.size());
  while (sure > 0 && callers[sure - 1].at_least <= most_from[sure]) --sure;
  top.others_at_most = most_from[sure];
  callers.erase(callers.begin() + static_cast<std::ptrdiff_t>(sure), callers.end());
  return top;
}

std::map<std::uint64_t, std::uint64_t> NumberRecurrence::CallsPerNumber() {
  Settle();
  std::map<std::uint64_t, std::uint64_t> histogram = numbers_by_more_calls_;
  for (std::uint32_t calls = 1; calls < kCommonCalls; ++calls) {
    if (numbers_by_calls_[calls] != 0) histogram.emplace(calls, numbers_by_calls_[calls]);
  }
  return histogram;
}

void NumberRecurrence::Lead(Wide number, std::uint32_t calls) {
  if (leader_count_ == 0) return;
  const bool full = leaders_.size() == leader_count_;
  if (full && calls < leaders_.front().calls) return;  // nearly every call
  if (calls > 1) {
    // A leader already: its count grows, and it may move away from the front.
    const auto found = std::find_if(leaders_.begin(), leaders_.end(),
                                    [number](const Leader& leader) { return leader.number == number; });
    if (found != leaders_.end()) {
      found->calls = calls;
      std::make_heap(leaders_.begin(), leaders_.end(), Leads);
      return;
    }
  }
  const Leader candidate{calls, DigitOrder(number), number};
  if (full) {
    if (!Leads(candidate, leaders_.front())) return;
    std::pop_heap(leaders_.begin(), leaders_.end(), Leads);
    leaders_.back() = candidate;
  } else {
    leaders_.push_back(candidate);
  }
  std::push_heap(leaders_.begin(), leaders_.end(), Leads);
}

void NumberRecurrence::CountedExactly(Wide number, std::uint32_t calls) {
  if (calls == 0) return;
  Lead(number, calls);
  if (calls < kCommonCalls) {
    ++numbers_by_calls_[calls];
    if (calls > 1) --numbers_by_calls_[calls - 1];
    return;
  }
  ++numbers_by_more_calls_[calls];
  const std::uint32_t before = calls - 1;
  if (before < kCommonCalls) {
    --numbers_by_calls_[before];
  } else if (const auto counted = numbers_by_more_calls_.find(before); --counted->second == 0) {
    numbers_by_more_calls_.erase(counted);
  }
}

}  // namespace kolvento
