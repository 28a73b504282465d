#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "callfile/digit_clip_bank.h"

namespace kolvento {

// The clips as built into the program, one per digit. Defined only in the
// source that the build generates from clips/*.al; the rest of the program
// reaches the clips through DigitClip().
extern const std::array<std::span<const std::uint8_t>, kDigitCount> kEmbeddedDigitClips;

}  // namespace kolvento
