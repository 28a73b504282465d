#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.h"
#include "synthesis/number_set.h"
#include "synthesis/random_source.h"
#include "synthesis/weighted_draws.h"

namespace kolvento {

// The telephone numbers of a scenario: a pattern chosen by weight for every
// call, then either a fresh number of that pattern (population 0) or one of
// the pattern's members of the population, drawn once per run, by rank.
class NumberLaw {
 public:
  // `seed` is the run's: the population is drawn from a source of its own
  // that it alone seeds, so every part and every block of the run sees the
  // same population.
  NumberLaw(const scenario::NumberLaw& law, std::uint32_t seed);

  // The call's number; it lasts until the next call. `scratch` holds a
  // fresh number.
  std::string_view Next(RandomSource& random, std::array<char, 32>& scratch) const;

  // The members of pattern `pattern`, by rank: the include numbers that
  // belong to it in the order given, then the drawn ones in the order drawn.
  std::vector<std::string> Members(std::size_t pattern) const;
  std::size_t pattern_count() const { return patterns_.size(); }

 private:
  struct Pattern {
    std::string text;
    std::int64_t member_count = 0;
    std::string members;   // member_count numbers of text.size() characters, one after another
    WeightedChoice ranks;  // by Zipf's law, when the popularity is "zipf"
  };

  std::string digits_;
  bool with_population_;
  bool zipf_;
  std::vector<Pattern> patterns_;
  WeightedChoice choice_;
};

// The population that run seed `seed` draws for `law` (population > 0), as
// NumberLaw holds it: for each pattern its members by rank, the include
// numbers that belong to it in the order given, then the drawn ones in the
// order drawn, each of the pattern's length, one after another in one string.
// For a reader who needs the members alone, without the tables that pick them.
std::vector<std::string> DrawPopulation(const scenario::NumberLaw& law, std::uint32_t seed);

// How many members each pattern of `law` gets of its population: the
// population split by the patterns' weights by the largest remainder, each
// pattern of positive weight at least one member and at least its include
// numbers (`included`, per pattern), at most as many as it can make;
// patterns of weight 0 hold their include numbers alone.
std::vector<std::int64_t> MemberQuotas(const scenario::NumberLaw& law, const std::vector<std::int64_t>& included);

// The index of the pattern that number `number` belongs to: the first of
// positive weight that it matches, else the first it matches; the number of
// patterns when it matches none.
std::size_t PatternOf(const scenario::NumberLaw& law, std::string_view number);

}  // namespace kolvento
