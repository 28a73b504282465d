#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "callfile/little_endian.h"

// The recording that follows each record in the file with recordings: a WAV
// image (RIFF, G.711 A-law, 8000 samples/s, mono, one byte per sample) that
// voices the call's telephone number digit by digit. It is a 46-byte header
// followed by the clips of the number's digits, back to back, unpadded; the
// record's recording_length gives its size. Its writer and its readers all
// take the layout from here.
namespace kolvento {

inline constexpr int kDigitCount = 10;

// Bytes (= samples) of each digit's clip. These lengths are part of the file
// format: a reader finds the clips inside a recording by them.
inline constexpr std::array<std::size_t, kDigitCount> kDigitClipLengths = {4417, 4406, 3318, 2908, 4401,
                                                                           4668, 4837, 5086, 4521, 6407};

// The length of the clip for `digit`; 0 for anything but 0..9, which has no clip.
constexpr std::size_t DigitClipLength(int digit) {
  return digit >= 0 && digit < kDigitCount ? kDigitClipLengths[static_cast<std::size_t>(digit)] : 0;
}

namespace recording_layout {

struct HeaderField {
  std::size_t offset;
  std::size_t size;
  constexpr std::size_t end() const { return offset + size; }
};

// The header, field by field; integers are little-endian.
inline constexpr HeaderField kRiffTag{0, 4};           // "RIFF"
inline constexpr HeaderField kRiffSize{4, 4};          // u32: the bytes after this field, recording length - 8
inline constexpr HeaderField kWaveTag{8, 4};           // "WAVE"
inline constexpr HeaderField kFmtTag{12, 4};           // "fmt "
inline constexpr HeaderField kFormatBlockSize{16, 4};  // u32: 18, the format block from kFormatCode to kDataTag
inline constexpr HeaderField kFormatCode{20, 2};       // u16: 6, G.711 A-law
inline constexpr HeaderField kChannels{22, 2};         // u16: 1, mono
inline constexpr HeaderField kSampleRate{24, 4};       // u32: 8000 samples a second
inline constexpr HeaderField kByteRate{28, 4};         // u32: 8000 bytes a second
inline constexpr HeaderField kBlockAlign{32, 2};       // u16: 1 byte for one sample of every channel
inline constexpr HeaderField kBitsPerSample{34, 2};    // u16: 8
inline constexpr HeaderField kExtraFormatSize{36, 2};  // u16: 0, no extra format bytes
inline constexpr HeaderField kDataTag{38, 4};          // "data"
inline constexpr HeaderField kDataSize{42, 4};         // u32: the sample bytes, recording length - 46
inline constexpr std::size_t kHeaderSize = 46;

// Every field, in file order, for a reader that names the one it finds wrong.
inline constexpr std::array<HeaderField, 14> kHeaderFields = {
    kRiffTag,    kRiffSize, kWaveTag,    kFmtTag,        kFormatBlockSize, kFormatCode, kChannels,
    kSampleRate, kByteRate, kBlockAlign, kBitsPerSample, kExtraFormatSize, kDataTag,    kDataSize};

inline constexpr std::uint16_t kFormatALaw = 6;
inline constexpr std::uint16_t kChannelCount = 1;
inline constexpr std::uint32_t kSamplesPerSecond = 8000;
inline constexpr std::uint16_t kBytesPerSample = 1;

// The fields tile the header with no gap.
constexpr bool FieldsTileTheHeader() {
  std::size_t at = 0;
  for (const HeaderField& field : kHeaderFields) {
    if (field.offset != at) return false;
    at = field.end();
  }
  return at == kHeaderSize;
}
static_assert(FieldsTileTheHeader());
// The format block, which its size field counts, runs from the format code to the data chunk.
static_assert(kDataTag.offset - kFormatCode.offset == 18);

}  // namespace recording_layout

inline constexpr std::size_t kRecordingHeaderSize = recording_layout::kHeaderSize;
using RecordingHeaderBytes = std::array<std::uint8_t, kRecordingHeaderSize>;

// Sample bytes that voice `number`: the clip lengths of its digits '0'..'9'.
// Any other character is not voiced and adds nothing.
constexpr std::uint32_t RecordingDataLength(std::string_view number) {
  std::uint32_t length = 0;
  for (const char c : number) length += static_cast<std::uint32_t>(DigitClipLength(c - '0'));
  return length;
}

// The whole recording of `number`, header included.
constexpr std::uint32_t RecordingLength(std::string_view number) {
  return static_cast<std::uint32_t>(kRecordingHeaderSize) + RecordingDataLength(number);
}

// The two kinds of WAV the system writes: the recording in a call file, and
// the 16-bit PCM copy of it for tools that read no A-law.
enum class WavEncoding {
  kALaw,   // the recording's own bytes, one a sample: 46-byte header, an 18-byte format block
  kPcm16,  // the samples decoded, two bytes each: 44-byte header, a 16-byte format block
};

// The 16-bit PCM WAV: a plain 44-byte header, then the samples, signed and
// little-endian. Its data is always of even size, so it never needs a pad byte.
namespace pcm_wav_layout {
inline constexpr std::size_t kHeaderSize = 44;
inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::uint16_t kBytesPerSample = 2;
}  // namespace pcm_wav_layout

using PcmWavHeaderBytes = std::array<std::uint8_t, pcm_wav_layout::kHeaderSize>;

// The one WAV header writer, for either encoding: RIFF and WAVE, the format
// block (mono, 8000 samples a second) and the data chunk's header for
// `data_length` sample bytes. `riff_padding` is counted in the RIFF size
// only: 1 for a file of its own whose odd data is padded, as RIFF asks.
template <std::size_t kSize>
constexpr std::array<std::uint8_t, kSize> WavHeader(WavEncoding encoding, std::uint32_t data_length,
                                                    std::uint32_t riff_padding = 0) {
  static_assert(kSize == kRecordingHeaderSize || kSize == pcm_wav_layout::kHeaderSize);
  namespace wav = recording_layout;
  const bool alaw = encoding == WavEncoding::kALaw;
  const std::uint16_t bytes_per_sample = alaw ? wav::kBytesPerSample : pcm_wav_layout::kBytesPerSample;
  // The A-law format block ends with its extra size (0); PCM's has none.
  const std::size_t data_tag = alaw ? wav::kDataTag.offset : wav::kExtraFormatSize.offset;
  std::array<std::uint8_t, kSize> bytes{};
  const auto tag = [&bytes](std::size_t offset, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
  };
  const auto u16 = [&bytes](std::size_t offset, std::uint16_t value) { StoreLittleEndian(bytes, offset, value); };
  const auto u32 = [&bytes](std::size_t offset, std::uint32_t value) { StoreLittleEndian(bytes, offset, value); };

  tag(wav::kRiffTag.offset, "RIFF");
  u32(wav::kRiffSize.offset, static_cast<std::uint32_t>(kSize - wav::kRiffSize.end()) + data_length + riff_padding);
  tag(wav::kWaveTag.offset, "WAVE");
  tag(wav::kFmtTag.offset, "fmt ");
  u32(wav::kFormatBlockSize.offset, static_cast<std::uint32_t>(data_tag - wav::kFormatCode.offset));
  u16(wav::kFormatCode.offset, alaw ? wav::kFormatALaw : pcm_wav_layout::kFormatPcm);
  u16(wav::kChannels.offset, wav::kChannelCount);
  u32(wav::kSampleRate.offset, wav::kSamplesPerSecond);
  u32(wav::kByteRate.offset, wav::kSamplesPerSecond * wav::kChannelCount * bytes_per_sample);
  u16(wav::kBlockAlign.offset, static_cast<std::uint16_t>(wav::kChannelCount * bytes_per_sample));
  u16(wav::kBitsPerSample.offset, static_cast<std::uint16_t>(8 * bytes_per_sample));
  if (alaw) u16(wav::kExtraFormatSize.offset, 0);
  tag(data_tag, "data");
  u32(data_tag + 4, data_length);
  return bytes;
}

// The header of a recording with `data_length` sample bytes. The data is not
// padded when data_length is odd, and the RIFF size says so.
constexpr RecordingHeaderBytes RecordingHeader(std::uint32_t data_length) {
  return WavHeader<kRecordingHeaderSize>(WavEncoding::kALaw, data_length);
}

// The same recording as a file of its own: odd data is followed by a pad
// byte, which the RIFF size counts.
constexpr RecordingHeaderBytes StandaloneRecordingHeader(std::uint32_t data_length) {
  return WavHeader<kRecordingHeaderSize>(WavEncoding::kALaw, data_length, data_length % 2);
}

// The header of a PCM WAV of `sample_count` samples.
constexpr PcmWavHeaderBytes PcmWavHeader(std::uint32_t sample_count) {
  return WavHeader<pcm_wav_layout::kHeaderSize>(WavEncoding::kPcm16, sample_count * pcm_wav_layout::kBytesPerSample);
}

}  // namespace kolvento
