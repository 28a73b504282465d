#include "callfile/recording_format.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

namespace kolvento {
namespace {

// "19123": clips 1, 9, 1, 2, 3 = 4406 + 6407 + 4406 + 3318 + 2908 = 21445 bytes
// (0x53C5), recording length 21491, RIFF size 21483 (0x53EB).
constexpr std::uint32_t k19123Data = 21445;
constexpr std::uint32_t k19123Length = 21491;
constexpr std::array<std::uint8_t, 46> k19123Header = {
    'R',  'I',  'F',  'F',   // 0
    0xEB, 0x53, 0x00, 0x00,  // 4: RIFF size
    'W',  'A',  'V',  'E',   // 8
    'f',  'm',  't',  ' ',   // 12
    0x12, 0x00, 0x00, 0x00,  // 16: format block size 18
    0x06, 0x00,              // 20: A-law
    0x01, 0x00,              // 22: one channel
    0x40, 0x1F, 0x00, 0x00,  // 24: 8000 samples/s
    0x40, 0x1F, 0x00, 0x00,  // 28: 8000 bytes/s
    0x01, 0x00,              // 32: block align
    0x08, 0x00,              // 34: bits per sample
    0x00, 0x00,              // 36: no extra format bytes
    'd',  'a',  't',  'a',   // 38
    0xC5, 0x53, 0x00, 0x00,  // 42: data size
};

TEST(RecordingHeader, SpellsOutEveryFieldForNumber19123) {
  const RecordingHeaderBytes header = RecordingHeader(k19123Data);
  for (std::size_t i = 0; i < k19123Header.size(); ++i) {
    EXPECT_EQ(header[i], k19123Header[i]) << "offset " << i;
  }
}

TEST(RecordingHeader, SizesAreLittleEndianInAllFourBytes) {
  struct Case {
    std::uint32_t data_length;
    std::array<std::uint8_t, 4> riff_size;  // data_length + 38
    std::array<std::uint8_t, 4> data_size;
  };
  const Case cases[] = {
      {0, {0x26, 0, 0, 0}, {0, 0, 0, 0}},
      {0x01020304, {0x2A, 0x03, 0x02, 0x01}, {0x04, 0x03, 0x02, 0x01}},
      {0x00FFFFE0, {0x06, 0x00, 0x00, 0x01}, {0xE0, 0xFF, 0xFF, 0x00}},
  };
  for (const Case& c : cases) {
    const RecordingHeaderBytes header = RecordingHeader(c.data_length);
    EXPECT_TRUE(std::equal(c.riff_size.begin(), c.riff_size.end(), header.begin() + 4)) << c.data_length;
    EXPECT_TRUE(std::equal(c.data_size.begin(), c.data_size.end(), header.begin() + 42)) << c.data_length;
  }
}

TEST(RecordingLength, IsHeaderPlusTheClipsOfTheDigits) {
  struct Case {
    const char* number;
    std::uint32_t length;
  };
  const Case cases[] = {
      {"", 46},
      {"19123", k19123Length},
      {"000000000", 46 + 9 * 4417},
      // 0,0,1,2,3,4,5,6,7,8,9,0,1: every clip, 0 three times and 1 twice.
      {"0012345678901", 46 + 3 * 4417 + 2 * 4406 + 3318 + 2908 + 4401 + 4668 + 4837 + 5086 + 4521 + 6407},
      {"12a3", 46 + 4406 + 3318 + 2908},  // a non-digit is not voiced
      {"+48 (22)", 46 + 4401 + 4521 + 3318 + 3318},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordingLength(c.number), c.length) << c.number;
    EXPECT_EQ(RecordingDataLength(c.number), c.length - 46) << c.number;
  }
}

TEST(PcmWavHeader, IsThe44BytesOf16BitMonoPcmAt8000Hz) {
  // 21445 samples: 42890 = 0xA78A data bytes, RIFF size 36 + 42890 = 42926 = 0xA7AE.
  const PcmWavHeaderBytes expected = {
      'R',  'I',  'F',  'F',  0xAE, 0xA7, 0x00, 0x00,  // RIFF, size of what follows
      'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',   //
      0x10, 0x00, 0x00, 0x00,                          // format block: 16 bytes
      0x01, 0x00,                                      // format tag 1: linear PCM
      0x01, 0x00,                                      // one channel
      0x40, 0x1F, 0x00, 0x00,                          // 8000 samples a second
      0x80, 0x3E, 0x00, 0x00,                          // 16000 bytes a second
      0x02, 0x00,                                      // 2 bytes a frame
      0x10, 0x00,                                      // 16 bits a sample
      'd',  'a',  't',  'a',  0x8A, 0xA7, 0x00, 0x00,  // data, its size
  };
  EXPECT_EQ(PcmWavHeader(21445), expected);
}

// A recording as a file of its own differs from the one in the call file in
// the RIFF size alone, and only when its data is odd and so padded.
TEST(StandaloneRecordingHeader, ChangesOnlyTheRiffSizeAndOnlyForOddData) {
  for (const std::uint32_t samples : {21445u, 38562u}) {
    RecordingHeaderBytes expected = RecordingHeader(samples);
    if (samples % 2 == 1) expected[4] += 1;  // 21445 + 38 = 0x53EB: no carry
    EXPECT_EQ(StandaloneRecordingHeader(samples), expected) << samples;
  }
}

}  // namespace
}  // namespace kolvento
