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

// The header of a recording with `data_length` sample bytes. The data is not
// padded when data_length is odd, and the RIFF size says so.
constexpr RecordingHeaderBytes RecordingHeader(std::uint32_t data_length) {
  namespace wav = recording_layout;
  RecordingHeaderBytes bytes{};
  const auto tag = [&bytes](wav::HeaderField field, std::string_view text) {
    for (std::size_t i = 0; i < field.size; ++i) bytes[field.offset + i] = static_cast<std::uint8_t>(text[i]);
  };
  const auto u16 = [&bytes](wav::HeaderField field, std::uint16_t value) {
    StoreLittleEndian(bytes, field.offset, value);
  };
  const auto u32 = [&bytes](wav::HeaderField field, std::uint32_t value) {
    StoreLittleEndian(bytes, field.offset, value);
  };

  tag(wav::kRiffTag, "RIFF");
  u32(wav::kRiffSize, static_cast<std::uint32_t>(kRecordingHeaderSize - wav::kRiffSize.end()) + data_length);
  tag(wav::kWaveTag, "WAVE");
  tag(wav::kFmtTag, "fmt ");
  u32(wav::kFormatBlockSize, static_cast<std::uint32_t>(wav::kDataTag.offset - wav::kFormatCode.offset));
  u16(wav::kFormatCode, wav::kFormatALaw);
  u16(wav::kChannels, wav::kChannelCount);
  u32(wav::kSampleRate, wav::kSamplesPerSecond);
  u32(wav::kByteRate, wav::kSamplesPerSecond * wav::kChannelCount * wav::kBytesPerSample);
  u16(wav::kBlockAlign, wav::kChannelCount * wav::kBytesPerSample);
  u16(wav::kBitsPerSample, 8 * wav::kBytesPerSample);
  u16(wav::kExtraFormatSize, 0);
  tag(wav::kDataTag, "data");
  u32(wav::kDataSize, data_length);
  return bytes;
}

}  // namespace kolvento
