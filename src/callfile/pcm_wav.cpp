/*
 * Makes the header and the sample data of a PCM WAV in separate calls. The header depends on the
 * sample count alone, so it can be written before anything is decoded. Decoding looks each A-law
 * byte up in a shared table and keeps no state between calls, so a recording can be decoded in
 * pieces.
 */
#include "callfile/pcm_wav.h"

#include <cassert>
#include <string_view>

#include "callfile/alaw.h"
#include "callfile/little_endian.h"
#include "callfile/recording_format.h"

namespace kolvento {
namespace {

namespace layout = pcm_wav_layout;

constexpr std::uint32_t kSamplesPerSecond = recording_layout::kSamplesPerSecond;

void StoreTag(PcmWavHeaderBytes& bytes, std::size_t offset, std::string_view tag) {
  for (std::size_t i = 0; i < tag.size(); ++i) bytes[offset + i] = static_cast<std::uint8_t>(tag[i]);
}

// Every code's 16-bit sample, worked out once.
std::array<std::uint16_t, 256> DecodingTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t code = 0; code < table.size(); ++code) {
    // The cast keeps the two's complement bits of a negative sample: -8 becomes 0xFFF8, stored as
    // F8 FF.
    table[code] = static_cast<std::uint16_t>(DecodeALaw(static_cast<std::uint8_t>(code)));
  }
  return table;
}

}  // namespace

PcmWavHeaderBytes PcmWavHeader(std::uint32_t sample_count) {
  // Both size fields hold 32 bits; with the 36 added below, the RIFF size wraps round above
  // 2147483629 samples.
  const auto data_size = static_cast<std::uint32_t>(sample_count * layout::kBytesPerSample);
  PcmWavHeaderBytes bytes{};
  StoreTag(bytes, 0, "RIFF");
  StoreLittleEndian<std::uint32_t>(bytes, layout::kRiffSizeOffset,
                                   static_cast<std::uint32_t>(layout::kHeaderSize - 8) + data_size);
  StoreTag(bytes, 8, "WAVE");
  StoreTag(bytes, 12, "fmt ");
  StoreLittleEndian<std::uint32_t>(bytes, layout::kFormatSizeOffset,
                                   static_cast<std::uint32_t>(layout::kDataTagOffset - layout::kFormatCodeOffset));
  StoreLittleEndian<std::uint16_t>(bytes, layout::kFormatCodeOffset, layout::kFormatPcm);
  StoreLittleEndian<std::uint16_t>(bytes, layout::kChannelsOffset, 1);
  StoreLittleEndian<std::uint32_t>(bytes, layout::kSampleRateOffset, kSamplesPerSecond);
  StoreLittleEndian<std::uint32_t>(bytes, layout::kByteRateOffset, kSamplesPerSecond * layout::kBytesPerSample);
  StoreLittleEndian<std::uint16_t>(bytes, layout::kBlockAlignOffset, layout::kBytesPerSample);
  StoreLittleEndian<std::uint16_t>(bytes, layout::kBitsOffset, 8 * layout::kBytesPerSample);
  StoreTag(bytes, layout::kDataTagOffset, "data");
  StoreLittleEndian<std::uint32_t>(bytes, layout::kDataSizeOffset, data_size);
  return bytes;
}

void DecodeALawToPcm(std::span<const std::uint8_t> alaw, std::span<std::uint8_t> pcm) {
  // Built on the first call, under the language's guard for static locals; later calls only read
  // it.
  static const std::array<std::uint16_t, 256> kTable = DecodingTable();
  // Gone in builds with NDEBUG, so the caller must size the buffer correctly.
  assert(pcm.size() == alaw.size() * layout::kBytesPerSample);
  for (std::size_t i = 0; i < alaw.size(); ++i) StoreLittleEndian(pcm, 2 * i, kTable[alaw[i]]);
}

}  // namespace kolvento
