#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/scenario.h"

namespace kolvento {

// The population a scenario's seed draws, looked up by number: which
// pattern's member each number is, at which rank.
//
// A population can hold a million numbers and more, so it is held as the
// draw gives it, each pattern's members one after another, two digits to a
// byte, with an open-addressed table of 4-byte ordinals, never more than
// half full, to find them by: for numbers of 9 digits, some 13 to 21 bytes a
// member, where a map of strings takes about 70. (A population of a scenario
// built in code may hold other characters; it is then held a byte each.)
class PopulationIndex {
 public:
  struct Place {
    std::uint32_t pattern;
    std::uint32_t rank;  // from 0, the most popular
  };

  PopulationIndex(const scenario::NumberLaw& law, std::uint32_t seed);

  // A number that is a member of two patterns is found in the first.
  std::optional<Place> Find(std::string_view number) const;
  // How many members pattern `pattern` has.
  std::size_t members_of(std::size_t pattern) const { return first_[pattern + 1] - first_[pattern]; }
  std::size_t pattern_count() const { return members_.size(); }
  // How many distinct numbers the population holds.
  std::size_t size() const { return distinct_; }

 private:
  // A number as the members are held; none for one that cannot be a member.
  struct Held {
    std::array<char, 32> bytes;
    std::size_t length;  // of the number, not of its bytes
  };
  std::optional<Held> HeldOf(std::string_view number) const;
  std::size_t BytesOf(std::size_t length) const { return two_digits_a_byte_ ? (length + 1) / 2 : length; }
  // The member of ordinal `ordinal`: the members of every pattern counted
  // one after another, from 0.
  Place PlaceOf(std::uint32_t ordinal) const;
  // The slot that holds the ordinal of `number` (held as `held`), or the
  // empty slot where it would go.
  std::size_t SlotOf(std::string_view number, const Held& held) const;

  bool two_digits_a_byte_ = true;
  std::vector<std::string> members_;  // per pattern, by rank, each BytesOf(its length)
  std::vector<std::size_t> lengths_;  // per pattern
  std::vector<std::uint32_t> first_;  // per pattern, the ordinal of its first member; then the total
  std::vector<std::uint32_t> slots_;  // an ordinal + 1, or 0 for none; a power of two of them
  std::size_t distinct_ = 0;
};

}  // namespace kolvento
