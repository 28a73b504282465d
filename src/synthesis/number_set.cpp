/*
 * Keeps digit strings as packed keys in a hash table with linear probing. Insert and Contains both
 * pack the number and let SlotOf find its place. Insert makes room first, so each probe meets an
 * empty slot and ends.
 */
#include "synthesis/number_set.h"

namespace kolvento {
namespace {

constexpr std::size_t kFirstSlots = 16;
constexpr std::size_t kDigitsPerWord = 16;

// SplitMix64's finaliser: every bit of the packed number moves the slot.
std::uint64_t Mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
  return x ^ (x >> 31);
}

}  // namespace

NumberSet::Key NumberSet::Pack(std::string_view number) {
  Key key;
  for (std::size_t i = 0; i < number.size(); ++i) {
    // "10" packs to low = 0x12 and "01" to 0x21, so order and leading zeros count.
    const std::uint64_t digit = static_cast<unsigned char>(number[i]) - std::uint64_t{'0'} + 1;
    std::uint64_t& word = i < kDigitsPerWord ? key.low : key.high;
    word |= digit << (4 * (i % kDigitsPerWord));
  }
  return key;
}

bool NumberSet::Insert(std::string_view number) {
  // With 16 slots the ninth number doubles the table, as 2 * 9 > 16; even a duplicate can trigger
  // this.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const Key key = Pack(number);
  Key& slot = slots_[SlotOf(key)];
  if (!Empty(slot)) return false;
  slot = key;
  ++used_;
  return true;
}

bool NumberSet::Contains(std::string_view number) const {
  // Without slots, SlotOf's mask would wrap round and index out of range.
  if (slots_.empty()) return false;
  return !Empty(slots_[SlotOf(Pack(number))]);
}

std::size_t NumberSet::SlotOf(const Key& key) const {
  const std::size_t mask = slots_.size() - 1;
  auto at = static_cast<std::size_t>(Mix(key.low ^ Mix(key.high))) & mask;
  while (!Empty(slots_[at]) && !(slots_[at] == key)) at = (at + 1) & mask;
  return at;
}

void NumberSet::Grow() {
  std::vector<Key> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), Key{});
  for (const Key& key : old) {
    // Keys are placed afresh because the larger mask changes their slots; used_ stays the same.
    if (!Empty(key)) slots_[SlotOf(key)] = key;
  }
}

}  // namespace kolvento
