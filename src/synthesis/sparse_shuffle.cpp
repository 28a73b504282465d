/*
 * Runs a shuffle that stores only displaced indices: Next reads through At and writes through Put,
 * and both locate places with SlotOf, whose probing ends only because Put keeps empty slots in the
 * table.
 */
#include "synthesis/sparse_shuffle.h"

namespace kolvento {
namespace {

constexpr std::size_t kFirstSlots = 16;

}  // namespace

std::uint32_t SparseShuffle::Next(RandomSource& random) {
  const auto j = static_cast<std::uint32_t>(step_);
  const std::uint32_t k = j + random.Draw(static_cast<std::uint32_t>(n_ - step_));
  const std::uint32_t landed = At(k);
  // Place j itself is not updated, since later steps read only places above j. With n = 4 and a
  // first draw of 2, place 2 gets 0 and 2 is returned.
  Put(k, At(j));
  ++step_;
  return landed;
}

std::uint32_t SparseShuffle::At(std::uint32_t place) const {
  if (slots_.empty()) return place;
  const Slot& slot = slots_[SlotOf(place)];
  return slot.place == place ? slot.index : place;
}

void SparseShuffle::Put(std::uint32_t place, std::uint32_t index) {
  // Growing must come before SlotOf, as it moves the slots. With 16 slots, the first Put after 8
  // are used doubles the table, even if its place is already held.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  Slot& slot = slots_[SlotOf(place)];
  if (slot.place == kNoPlace) ++used_;
  slot = {place, index};
}

std::size_t SparseShuffle::SlotOf(std::uint32_t place) const {
  // Fibonacci hashing: the multiplication spreads places that are close
  // together over the table; then linear probing.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = static_cast<std::size_t>((place * std::uint64_t{0x9E3779B97F4A7C15}) >> 32) & mask;
  while (slots_[at].place != kNoPlace && slots_[at].place != place) at = (at + 1) & mask;
  return at;
}

void SparseShuffle::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : 2 * old.size(), Slot{kNoPlace, 0});
  for (const Slot& slot : old) {
    // The mask has changed, so each held place is probed afresh in the new table.
    if (slot.place != kNoPlace) slots_[SlotOf(slot.place)] = slot;
  }
}

}  // namespace kolvento
