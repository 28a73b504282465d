#pragma once

#include <cstdint>

namespace kolvento {

// The low 32 bits of the monotonic clock in nanoseconds: the seed of a run
// when none is given.
std::uint32_t ClockSeed();

}  // namespace kolvento
