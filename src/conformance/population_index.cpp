#include "conformance/population_index.h"

#include "synthesis/number_law.h"

namespace kolvento {

PopulationIndex::PopulationIndex(const scenario::NumberLaw& law, std::uint32_t seed) {
  const NumberLaw drawn(law, seed);
  members_per_pattern_.resize(drawn.pattern_count());
  for (std::size_t pattern = 0; pattern < drawn.pattern_count(); ++pattern) {
    const std::vector<std::string> members = drawn.Members(pattern);
    members_per_pattern_[pattern] = members.size();
    for (std::size_t rank = 0; rank < members.size(); ++rank) {
      places_.try_emplace(members[rank], Place{static_cast<std::uint32_t>(pattern), static_cast<std::uint32_t>(rank)});
    }
  }
}

std::optional<PopulationIndex::Place> PopulationIndex::Find(std::string_view number) const {
  // Heterogeneous lookup of unordered containers comes only with C++20's
  // transparent hashes; a number is at most 31 characters.
  const auto found = places_.find(std::string(number));
  if (found == places_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kolvento
