/*
 * Gives code under test prepared answers instead of random ones, and records what it asked for.
 * Repeat and Concat build the scripts: Concat({Repeat(0, 2), {7}}) gives 0, 0, 7.
 */
#include "test_support/scripted_random_source.h"

#include <stdexcept>
#include <string>

namespace kolvento::test {

ScriptedRandomSource::ScriptedRandomSource(std::vector<std::uint32_t> script) : script_(script.begin(), script.end()) {}

std::uint32_t ScriptedRandomSource::Draw(std::uint32_t bound) {
  // Recorded before anything can throw, so its size is the 1-based number of this draw in the
  // message below.
  bounds_.push_back(bound);
  if (script_.empty()) return 0;
  const std::uint32_t value = script_.front();
  // Removed before the check, so left() no longer counts an answer that is refused.
  script_.pop_front();
  if (value >= bound) {
    throw std::out_of_range("scripted draw " + std::to_string(bounds_.size()) + " answers " + std::to_string(value) +
                            ", beyond its bound " + std::to_string(bound));
  }
  return value;
}

// Named first: braces would make a vector of the two numbers themselves.
std::vector<std::uint32_t> Repeat(std::uint32_t answer, std::size_t times) {
  std::vector<std::uint32_t> repeated(times, answer);
  return repeated;
}

std::vector<std::uint32_t> Concat(std::initializer_list<std::vector<std::uint32_t>> parts) {
  std::vector<std::uint32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace kolvento::test
