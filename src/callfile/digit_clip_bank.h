#pragma once

#include <cstdint>
#include <span>

#include "callfile/recording_format.h"

namespace kolvento {

// The spoken digits that recordings are made of: one constant clip per digit,
// raw G.711 A-law, 8000 samples/s, mono, one byte per sample, no header.
// The clips are built into the program; nothing is loaded at run time. Their
// lengths, which are part of the file format, are in recording_format.h.

// The clip for `digit`, exactly DigitClipLength(digit) bytes; empty for
// anything but 0..9.
std::span<const std::uint8_t> DigitClip(int digit);

}  // namespace kolvento
