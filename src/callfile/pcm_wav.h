#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A recording extracted as 16-bit linear PCM, for tools that read no A-law
// (Python's wave module among them): a plain 44-byte WAV header with a
// 16-byte format block, then the A-law samples decoded, two bytes each.
namespace kolvento {

namespace pcm_wav_layout {

inline constexpr std::size_t kHeaderSize = 44;
inline constexpr std::size_t kRiffSizeOffset = 4;     // u32: the bytes after this field, 36 + data size
inline constexpr std::size_t kFormatSizeOffset = 16;  // u32: 16
inline constexpr std::size_t kFormatCodeOffset = 20;  // u16: 1, linear PCM
inline constexpr std::size_t kChannelsOffset = 22;    // u16: 1
inline constexpr std::size_t kSampleRateOffset = 24;  // u32: 8000
inline constexpr std::size_t kByteRateOffset = 28;    // u32: 16000
inline constexpr std::size_t kBlockAlignOffset = 32;  // u16: 2
inline constexpr std::size_t kBitsOffset = 34;        // u16: 16
inline constexpr std::size_t kDataTagOffset = 36;     // "data"
inline constexpr std::size_t kDataSizeOffset = 40;    // u32: 2 bytes per sample

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::size_t kBytesPerSample = 2;  // signed, little-endian

}  // namespace pcm_wav_layout

using PcmWavHeaderBytes = std::array<std::uint8_t, pcm_wav_layout::kHeaderSize>;

// The header of a PCM WAV of `sample_count` samples at 8000 a second, mono.
// Its data is always of even size, so it never needs a pad byte.
PcmWavHeaderBytes PcmWavHeader(std::uint32_t sample_count);

// Decodes A-law samples into `pcm`, two bytes per sample, little-endian, by
// the G.711 table; `pcm` holds exactly twice as many bytes as `alaw`.
void DecodeALawToPcm(std::span<const std::uint8_t> alaw, std::span<std::uint8_t> pcm);

}  // namespace kolvento
