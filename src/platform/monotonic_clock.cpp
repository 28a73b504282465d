/*
 * Truncates a steady clock reading in nanoseconds to 32 bits, so values wrap about every 4.29
 * seconds.
 */
#include "platform/monotonic_clock.h"

#include <chrono>

namespace kolvento {

std::uint32_t ClockSeed() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace kolvento
