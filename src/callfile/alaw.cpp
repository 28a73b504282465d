#include "callfile/alaw.h"

#include <array>
#include <cassert>

#include "callfile/little_endian.h"

namespace kolvento {
namespace {

constexpr std::uint8_t kEvenBitInversion = 0x55;
constexpr std::uint8_t kSignBit = 0x80;  // set for zero and positive samples
constexpr int kSegmentCount = 8;

// Every code's 16-bit sample, worked out once.
std::array<std::uint16_t, 256> DecodingTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t code = 0; code < table.size(); ++code) {
    table[code] = static_cast<std::uint16_t>(DecodeALaw(static_cast<std::uint8_t>(code)));
  }
  return table;
}

}  // namespace

std::uint8_t EncodeALaw(std::int16_t linear) {
  // Work on the 12-bit magnitude of the 13-bit sample. Negative samples use
  // the one's complement, so -1 sits next to 0 and both halves are symmetric.
  const int sample = linear >> 3;
  const bool negative = sample < 0;
  const int magnitude = (negative ? -sample - 1 : sample);  // 0..4095

  // Segment 0 and 1 share a step of 2 (in 13-bit units); each further
  // segment doubles the range and the step.
  int segment = 0;
  while (segment + 1 < kSegmentCount && magnitude >= (32 << segment)) ++segment;
  const int step = segment == 0 ? magnitude >> 1 : (magnitude >> segment) & 0x0F;

  auto code = static_cast<std::uint8_t>((segment << 4) | step);
  if (!negative) code |= kSignBit;
  return static_cast<std::uint8_t>(code ^ kEvenBitInversion);
}

std::int16_t DecodeALaw(std::uint8_t code) {
  code ^= kEvenBitInversion;
  const int segment = (code >> 4) & 0x07;
  const int step = code & 0x0F;

  // The middle of the step, in 16-bit units: segment 0 starts at 0, segment
  // s >= 1 at 256 << (s - 1); a step is 16 << max(s - 1, 0) wide.
  int magnitude = (step << 4) + 8;
  if (segment > 0) magnitude = (magnitude + 256) << (segment - 1);
  return static_cast<std::int16_t>((code & kSignBit) ? magnitude : -magnitude);
}

void DecodeALawToPcm(std::span<const std::uint8_t> alaw, std::span<std::uint8_t> pcm) {
  static const std::array<std::uint16_t, 256> kTable = DecodingTable();
  assert(pcm.size() == alaw.size() * 2);
  for (std::size_t i = 0; i < alaw.size(); ++i) StoreLittleEndian(pcm, 2 * i, kTable[alaw[i]]);
}

}  // namespace kolvento
