#include "inspect/number_recurrence.h"

#include <algorithm>
#include <functional>

namespace kolvento {
namespace {

__extension__ using Wide = unsigned __int128;

constexpr std::size_t kFirstCapacity = 4096;
// At most nine tenths full: 2^20 numbers in 1,165,085 slots, 23 MB.
constexpr std::size_t kLastCapacity = NumberRecurrence::kExactNumbers * 10 / 9 + 1;

// The digits as one integer, shifted to leave room for the length (leading
// zeros count), plus one so that no number is 0, the empty slot.
Wide Pack(std::string_view number) {
  Wide value = 0;
  for (const char digit : number) value = value * 10 + static_cast<unsigned>(digit - '0');
  return ((value << 5) | number.size()) + 1;
}

std::string Unpack(Wide key) {
  key -= 1;
  const auto length = static_cast<std::size_t>(key & 31);
  Wide value = key >> 5;
  std::string number(length, '0');
  for (std::size_t i = length; i-- > 0;) {
    number[i] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  return number;
}

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

bool MoreCalls(const NumberRecurrence::Caller& a, const NumberRecurrence::Caller& b) {
  return a.calls != b.calls ? a.calls > b.calls : a.number < b.number;
}

}  // namespace

std::size_t NumberRecurrence::Slot(Key key) const {
  const std::uint64_t hash = Mix(static_cast<std::uint64_t>(key) ^ Mix(static_cast<std::uint64_t>(key >> 64)));
  // The hash scaled to the capacity, which need not be a power of two.
  std::size_t slot = static_cast<std::size_t>((static_cast<Wide>(hash) * keys_.size()) >> 64);
  while (keys_[slot] != 0 && keys_[slot] != key) slot = slot + 1 == keys_.size() ? 0 : slot + 1;
  return slot;
}

void NumberRecurrence::Grow() {
  std::vector<Key> keys = std::move(keys_);
  std::vector<std::uint32_t> counts = std::move(counts_);
  const std::size_t capacity = keys.empty() ? kFirstCapacity : std::min(keys.size() * 2, kLastCapacity);
  keys_.assign(capacity, 0);
  counts_.assign(capacity, 0);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == 0) continue;
    const std::size_t slot = Slot(keys[i]);
    keys_[slot] = keys[i];
    counts_[slot] = counts[i];
  }
}

void NumberRecurrence::Add(std::string_view number) {
  if (keys_.empty()) Grow();
  const Key key = Pack(number);
  std::size_t slot = Slot(key);
  if (keys_[slot] == key) {
    ++counts_[slot];
    return;
  }
  if (size_ == kExactNumbers) {
    AddToSketch(number);
    return;
  }
  if ((size_ + 1) * 10 > keys_.size() * 9 && keys_.size() < kLastCapacity) {
    Grow();
    slot = Slot(key);
  }
  keys_[slot] = key;
  counts_[slot] = 1;
  ++size_;
}

void NumberRecurrence::AddToSketch(std::string_view number) {
  std::size_t place = 0;
  if (const auto found = sketch_places_.find(std::string(number)); found != sketch_places_.end()) {
    place = found->second;
  } else if (sketch_.size() < kSketchCounters) {
    place = sketch_.size();
    sketch_.push_back({std::string(number), 0});
    sketch_places_.emplace(number, place);
    sketch_order_.emplace(0, place);
  } else {
    // Space-Saving: the least counter takes the new number, and its count.
    place = sketch_order_.begin()->second;
    sketch_places_.erase(sketch_[place].number);
    sketch_[place].number = std::string(number);
    sketch_places_.emplace(number, place);
  }
  sketch_order_.erase({sketch_[place].calls, place});
  ++sketch_[place].calls;
  sketch_order_.emplace(sketch_[place].calls, place);
}

std::vector<NumberRecurrence::Caller> NumberRecurrence::Top(std::size_t count) const {
  std::vector<Caller> top;
  if (count == 0) return top;
  // The count-th largest count first, from the counts alone; only the
  // numbers that call at least that often are then written out and sorted.
  std::vector<std::uint32_t> largest;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == 0) continue;
    if (largest.size() < count) {
      largest.push_back(counts_[i]);
      std::push_heap(largest.begin(), largest.end(), std::greater<>());
    } else if (counts_[i] > largest.front()) {
      std::pop_heap(largest.begin(), largest.end(), std::greater<>());
      largest.back() = counts_[i];
      std::push_heap(largest.begin(), largest.end(), std::greater<>());
    }
  }
  const std::uint32_t threshold = largest.size() < count ? 0 : largest.front();
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] != 0 && counts_[i] >= threshold) top.push_back({Unpack(keys_[i]), counts_[i]});
  }
  top.insert(top.end(), sketch_.begin(), sketch_.end());
  const auto end = top.size() > count ? top.begin() + static_cast<std::ptrdiff_t>(count) : top.end();
  std::partial_sort(top.begin(), end, top.end(), MoreCalls);
  top.erase(end, top.end());
  return top;
}

std::map<std::uint64_t, std::uint64_t> NumberRecurrence::CallsPerNumber() const {
  std::map<std::uint64_t, std::uint64_t> histogram;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] != 0) ++histogram[counts_[i]];
  }
  return histogram;
}

}  // namespace kolvento
