#include "synthesis/random_source.h"

namespace kolvento {

std::uint32_t Mt19937Source::Draw(std::uint32_t bound) {
  // The high half of a 32x32-bit product is uniform in 0..bound-1 once the
  // few low halves that would favour some results are rejected.
  std::uint64_t product = static_cast<std::uint64_t>(engine_()) * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;  // 2^32 mod bound
    while (low < threshold) {
      product = static_cast<std::uint64_t>(engine_()) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace kolvento
