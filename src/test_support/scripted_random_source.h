#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "synthesis/random_source.h"

namespace kolvento::test {

// Answers each draw from a script, in order, and 0 once the script has run
// out; keeps every bound it was asked for. An answer that does not fit its
// bound throws std::out_of_range: the code under test could never be given
// it, so whatever it did next would prove nothing.
class ScriptedRandomSource final : public RandomSource {
 public:
  explicit ScriptedRandomSource(std::vector<std::uint32_t> script);
  std::uint32_t Draw(std::uint32_t bound) override;

  // The bound of every draw so far, in order.
  const std::vector<std::uint32_t>& bounds() const { return bounds_; }
  // Answers not yet given.
  std::size_t left() const { return script_.size(); }

 private:
  std::deque<std::uint32_t> script_;
  std::vector<std::uint32_t> bounds_;
};

// A script's pieces: `times` copies of one answer, and pieces one after another.
std::vector<std::uint32_t> Repeat(std::uint32_t answer, std::size_t times);
std::vector<std::uint32_t> Concat(std::initializer_list<std::vector<std::uint32_t>> parts);

}  // namespace kolvento::test
