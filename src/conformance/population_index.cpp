#include "conformance/population_index.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "synthesis/number_law.h"

namespace kolvento {

PopulationIndex::PopulationIndex(const scenario::NumberLaw& law, std::uint32_t seed)
    : members_(DrawPopulation(law, seed)) {
  first_.push_back(0);
  for (std::size_t pattern = 0; pattern < members_.size(); ++pattern) {
    lengths_.push_back(law.patterns[pattern].pattern.size());
    first_.push_back(first_.back() + static_cast<std::uint32_t>(members_[pattern].size() / lengths_.back()));
  }
  const std::uint32_t total = first_.back();
  slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * std::size_t{total}, 16)), 0);
  for (std::uint32_t ordinal = 0; ordinal < total; ++ordinal) {
    std::uint32_t& slot = slots_[SlotOf(NumberAt(PlaceOf(ordinal)))];
    if (slot != 0) continue;  // a member of an earlier pattern too: found there
    slot = ordinal + 1;
    ++distinct_;
  }
}

std::optional<PopulationIndex::Place> PopulationIndex::Find(std::string_view number) const {
  const std::uint32_t slot = slots_[SlotOf(number)];
  if (slot == 0) return std::nullopt;
  return PlaceOf(slot - 1);
}

PopulationIndex::Place PopulationIndex::PlaceOf(std::uint32_t ordinal) const {
  const auto after = std::upper_bound(first_.begin() + 1, first_.end(), ordinal);
  const auto pattern = static_cast<std::size_t>(after - first_.begin() - 1);
  return {static_cast<std::uint32_t>(pattern), ordinal - first_[pattern]};
}

std::string_view PopulationIndex::NumberAt(Place place) const {
  const std::size_t length = lengths_[place.pattern];
  return std::string_view(members_[place.pattern]).substr(std::size_t{place.rank} * length, length);
}

std::size_t PopulationIndex::SlotOf(std::string_view number) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = std::hash<std::string_view>{}(number)&mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0 || NumberAt(PlaceOf(slot - 1)) == number) return at;
  }
}

}  // namespace kolvento
