#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kolvento {

// The spoken digits that recordings are made of: one constant clip per digit,
// raw G.711 A-law, 8000 samples/s, mono, one byte per sample, no header.
// The clips are built into the program; nothing is loaded at run time.

inline constexpr int kDigitCount = 10;

// Bytes (= samples) of each clip. These lengths are part of the file format:
// a reader finds the clips inside a recording by them.
inline constexpr std::array<std::size_t, kDigitCount> kDigitClipLengths = {4417, 4406, 3318, 2908, 4401,
                                                                           4668, 4837, 5086, 4521, 6407};

// The length of the clip for `digit`; 0 for anything but 0..9, which has no clip.
constexpr std::size_t DigitClipLength(int digit) {
  return digit >= 0 && digit < kDigitCount ? kDigitClipLengths[static_cast<std::size_t>(digit)] : 0;
}

// The clip for `digit`, exactly DigitClipLength(digit) bytes; empty for
// anything but 0..9.
std::span<const std::uint8_t> DigitClip(int digit);

}  // namespace kolvento
