/*
 * Checks the digit's range before indexing the built-in table, which has no other entries.
 */
#include "callfile/digit_clip_bank.h"

#include "callfile/digit_clip_data.h"

namespace kolvento {

std::span<const std::uint8_t> DigitClip(int digit) {
  if (digit < 0 || digit >= kDigitCount) return {};
  return kEmbeddedDigitClips[static_cast<std::size_t>(digit)];
}

}  // namespace kolvento
