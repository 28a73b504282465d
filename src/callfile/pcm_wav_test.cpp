#include "callfile/pcm_wav.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento {
namespace {

TEST(PcmWavTest, HeaderIsThe44BytesOf16BitMonoPcmAt8000Hz) {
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

TEST(PcmWavTest, SamplesDecodeToLittleEndianSixteenBitValues) {
  const struct {
    std::uint8_t code;
    std::uint8_t low, high;
  } cases[] = {
      {0xD5, 0x08, 0x00},  // the quietest positive code: +8
      {0x55, 0xF8, 0xFF},  // the quietest negative: -8
      {0xAA, 0x00, 0x7E},  // the loudest: +32256
      {0x2A, 0x00, 0x82},  // -32256
      {0xC5, 0x08, 0x01},  // segment 1, step 0: +264
  };
  std::vector<std::uint8_t> alaw;
  for (const auto& c : cases) alaw.push_back(c.code);
  std::vector<std::uint8_t> pcm(2 * alaw.size(), 0xEE);
  DecodeALawToPcm(alaw, pcm);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(pcm[2 * i], cases[i].low) << "code " << int{cases[i].code};
    EXPECT_EQ(pcm[2 * i + 1], cases[i].high) << "code " << int{cases[i].code};
  }
}

}  // namespace
}  // namespace kolvento
