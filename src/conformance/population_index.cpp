/*
 * Draws a seed's population once, then tells for a number which pattern and rank it has as a
 * member. The members lie packed, one string for each pattern, and an open-addressing hash table
 * holds their ordinals, counted through the patterns in order. The constructor and Find both go
 * through HeldOf and SlotOf, so numbers are packed and probed alike when stored and when looked
 * up.
 */
#include "conformance/population_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "synthesis/number_law.h"

namespace kolvento {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

PopulationIndex::PopulationIndex(const scenario::NumberLaw& law, std::uint32_t seed) {
  std::vector<std::string> drawn = DrawPopulation(law, seed);
  two_digits_a_byte_ = std::ranges::all_of(drawn, [](const std::string& m) { return std::ranges::all_of(m, IsDigit); });
  first_.push_back(0);
  for (std::size_t pattern = 0; pattern < drawn.size(); ++pattern) {
    lengths_.push_back(law.patterns[pattern].pattern.size());
    first_.push_back(first_.back() + static_cast<std::uint32_t>(drawn[pattern].size() / lengths_.back()));
  }
  const std::uint32_t total = first_.back();
  // A power of two lets SlotOf wrap around with a mask. At least twice as many slots as members
  // leaves some empty, which ends its probing: 1000 members get 2048 slots.
  slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * std::size_t{total}, 16)), 0);
  members_.resize(drawn.size());
  std::uint32_t ordinal = 0;
  for (std::size_t pattern = 0; pattern < drawn.size(); ++pattern) {
    const std::size_t length = lengths_[pattern];
    const std::size_t bytes = BytesOf(length);
    members_[pattern].reserve(members_of(pattern) * bytes);
    for (std::size_t at = 0; at < drawn[pattern].size(); at += length, ++ordinal) {
      const std::string_view number = std::string_view(drawn[pattern]).substr(at, length);
      const Held held = *HeldOf(number);
      members_[pattern].append(held.bytes.data(), bytes);
      // A repeated number has been appended above all the same, because ranks are positions in
      // that string; the table keeps its first ordinal.
      std::uint32_t& slot = slots_[SlotOf(number, held)];
      if (slot != 0) continue;  // a member of an earlier pattern too: found there
      slot = ordinal + 1;
      ++distinct_;
    }
    drawn[pattern] = std::string();  // held now, and no longer twice
  }
}

std::optional<PopulationIndex::Held> PopulationIndex::HeldOf(std::string_view number) const {
  Held held{{}, number.size()};
  if (!two_digits_a_byte_) {
    if (number.size() > held.bytes.size()) return std::nullopt;
    std::ranges::copy(number, held.bytes.begin());
    return held;
  }
  if (number.size() > 2 * held.bytes.size() || !std::ranges::all_of(number, IsDigit)) return std::nullopt;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const auto digit = static_cast<unsigned>(number[i] - '0');
    // The first digit of a pair takes the high half, so "123" becomes 0x12 0x30. The bytes must
    // start at zero for this.
    held.bytes[i / 2] = static_cast<char>(static_cast<unsigned>(held.bytes[i / 2]) | (digit << (i % 2 == 0 ? 4 : 0)));
  }
  return held;
}

std::optional<PopulationIndex::Place> PopulationIndex::Find(std::string_view number) const {
  const std::optional<Held> held = HeldOf(number);
  if (!held) return std::nullopt;
  const std::uint32_t slot = slots_[SlotOf(number, *held)];
  if (slot == 0) return std::nullopt;
  return PlaceOf(slot - 1);
}

PopulationIndex::Place PopulationIndex::PlaceOf(std::uint32_t ordinal) const {
  // With first_ = {0, 900, 1000}, ordinal 900 stops at the 1000, which gives pattern 1, rank 0.
  const auto after = std::upper_bound(first_.begin() + 1, first_.end(), ordinal);
  const auto pattern = static_cast<std::size_t>(after - first_.begin() - 1);
  return {static_cast<std::uint32_t>(pattern), ordinal - first_[pattern]};
}

std::size_t PopulationIndex::SlotOf(std::string_view number, const Held& held) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = std::hash<std::string_view>{}(number)&mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) return at;
    const Place place = PlaceOf(slot - 1);
    const std::size_t length = lengths_[place.pattern];
    // Needed before the bytes are compared: "123" and "1230" pack to the same ones.
    if (length != held.length) continue;
    const std::size_t bytes = BytesOf(length);
    if (std::memcmp(members_[place.pattern].data() + std::size_t{place.rank} * bytes, held.bytes.data(), bytes) == 0) {
      return at;
    }
  }
}

}  // namespace kolvento
