#pragma once

#include <cstdint>
#include <span>

namespace kolvento {

// G.711 A-law, the companding of the digit clips.
//
// A-law keeps 13 bits of the linear signal: a sign, a 3-bit segment (the
// power-of-two range of the magnitude) and a 4-bit step within it. The code
// byte has every even bit inverted (XOR 0x55), so the quietest codes are 0xD5
// (just above zero) and 0x55 (just below), and the loudest 0xAA and 0x2A.

// Encodes a 16-bit linear sample. Its three lowest bits are below A-law's
// resolution and are dropped.
std::uint8_t EncodeALaw(std::int16_t linear);

// Decodes to the middle of the code's quantisation step, scaled to 16 bits:
// from -32256 to +32256, never zero.
std::int16_t DecodeALaw(std::uint8_t code);

// Decodes A-law samples into `pcm`, two bytes per sample, little-endian, by
// the table above; `pcm` holds exactly twice as many bytes as `alaw`.
void DecodeALawToPcm(std::span<const std::uint8_t> alaw, std::span<std::uint8_t> pcm);

}  // namespace kolvento
