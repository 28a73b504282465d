#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scenario/scenario.h"

namespace kolvento {

// The population a scenario's seed draws, looked up by number: which
// pattern's member each number is, at which rank.
class PopulationIndex {
 public:
  struct Place {
    std::uint32_t pattern;
    std::uint32_t rank;  // from 0, the most popular
  };

  PopulationIndex(const scenario::NumberLaw& law, std::uint32_t seed);

  std::optional<Place> Find(std::string_view number) const;
  // How many members pattern `pattern` has.
  std::size_t members_of(std::size_t pattern) const { return members_per_pattern_[pattern]; }
  std::size_t pattern_count() const { return members_per_pattern_.size(); }
  std::size_t size() const { return places_.size(); }

 private:
  std::unordered_map<std::string, Place> places_;
  std::vector<std::size_t> members_per_pattern_;
};

}  // namespace kolvento
