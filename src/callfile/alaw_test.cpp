#include "callfile/alaw.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include <vector>

namespace kolvento {
namespace {

// Segment edges of A-law in 16-bit linear terms. Segment s covers magnitudes
// [256 << (s-1), (512 << (s-1)) - 1] for s >= 1 and [0, 255] for s = 0, in
// 16 steps. A code is (sign, segment, step) with the even bits inverted;
// negatives are mirrored by one's complement, so -1 pairs with 0.
struct EncodeCase {
  std::int16_t linear;
  std::uint8_t code;
};

class ALawEncodeSegmentEdges : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ALawEncodeSegmentEdges, GivesTheCodeOfTheSegmentAndStep) {
  const EncodeCase c = GetParam();
  EXPECT_EQ(EncodeALaw(c.linear), c.code) << "linear " << c.linear;
}

INSTANTIATE_TEST_SUITE_P(Positive, ALawEncodeSegmentEdges,
                         ::testing::Values(EncodeCase{0, 0xD5}, EncodeCase{255, 0xDA},      // segment 0, steps 0 and 15
                                           EncodeCase{256, 0xC5}, EncodeCase{511, 0xCA},    // segment 1
                                           EncodeCase{512, 0xF5}, EncodeCase{1023, 0xFA},   // segment 2
                                           EncodeCase{1024, 0xE5}, EncodeCase{2047, 0xEA},  // segment 3
                                           EncodeCase{2048, 0x95}, EncodeCase{4095, 0x9A},  // segment 4
                                           EncodeCase{4096, 0x85}, EncodeCase{8191, 0x8A},  // segment 5
                                           EncodeCase{8192, 0xB5}, EncodeCase{16383, 0xBA},   // segment 6
                                           EncodeCase{16384, 0xA5}, EncodeCase{32767, 0xAA},  // segment 7
                                           EncodeCase{15, 0xD5}, EncodeCase{16, 0xD4},        // first step boundary
                                           EncodeCase{271, 0xC5}, EncodeCase{272, 0xC4},  // step boundary in segment 1
                                           EncodeCase{17407, 0xA5},
                                           EncodeCase{17408, 0xA4}));  // step boundary in segment 7

INSTANTIATE_TEST_SUITE_P(Negative, ALawEncodeSegmentEdges,
                         ::testing::Values(EncodeCase{-1, 0x55}, EncodeCase{-256, 0x5A}, EncodeCase{-257, 0x45},
                                           EncodeCase{-512, 0x4A}, EncodeCase{-513, 0x75}, EncodeCase{-1024, 0x7A},
                                           EncodeCase{-1025, 0x65}, EncodeCase{-2048, 0x6A}, EncodeCase{-2049, 0x15},
                                           EncodeCase{-4096, 0x1A}, EncodeCase{-4097, 0x05}, EncodeCase{-8192, 0x0A},
                                           EncodeCase{-8193, 0x35}, EncodeCase{-16384, 0x3A}, EncodeCase{-16385, 0x25},
                                           EncodeCase{-32768, 0x2A}, EncodeCase{-16, 0x55}, EncodeCase{-17, 0x54}));

struct DecodeCase {
  std::uint8_t code;
  std::int16_t linear;
};

class ALawDecodeKnownPoints : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ALawDecodeKnownPoints, GivesTheMiddleOfTheStep) {
  const DecodeCase c = GetParam();
  EXPECT_EQ(DecodeALaw(c.code), c.linear) << "code 0x" << std::hex << int{c.code};
}

INSTANTIATE_TEST_SUITE_P(
    All, ALawDecodeKnownPoints,
    ::testing::Values(DecodeCase{0xD5, 8}, DecodeCase{0x55, -8},           // quietest
                      DecodeCase{0xAA, 32256}, DecodeCase{0x2A, -32256},   // loudest
                      DecodeCase{0xDA, 248},                               // segment 0, step 15: 15*16+8
                      DecodeCase{0xC5, 264}, DecodeCase{0xCA, 504},        // segment 1: 256+8, 256+15*16+8
                      DecodeCase{0xF5, 528}, DecodeCase{0x7A, -1008},      // segment 2: 512+16, 512+15*32+16
                      DecodeCase{0xE5, 1056}, DecodeCase{0x95, 2112},      // segments 3 and 4, step 0
                      DecodeCase{0x85, 4224}, DecodeCase{0x35, -8448},     // segments 5 and 6, step 0
                      DecodeCase{0xA5, 16896}, DecodeCase{0xA4, 17920}));  // segment 7, steps 0 and 1

TEST(ALawCodec, EveryCodeSurvivesDecodeThenEncode) {
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(EncodeALaw(DecodeALaw(byte)), byte) << "code " << code;
  }
}

TEST(ALawCodec, DecodedValuesAreDistinctSymmetricAndNeverZero) {
  std::set<int> values;
  for (int code = 0; code < 256; ++code) {
    const int value = DecodeALaw(static_cast<std::uint8_t>(code));
    EXPECT_NE(value, 0);
    // Flipping the sign bit gives the mirror value.
    EXPECT_EQ(DecodeALaw(static_cast<std::uint8_t>(code ^ 0x80)), -value);
    values.insert(value);
  }
  EXPECT_EQ(values.size(), 256u);
}

// Each sample comes back within half a step of where it was: 8 below 512,
// doubling with each segment above, up to 512 in the top segment.
TEST(ALawCodec, RoundTripErrorStaysWithinHalfAStep) {
  for (int linear = std::numeric_limits<std::int16_t>::min(); linear <= std::numeric_limits<std::int16_t>::max();
       ++linear) {
    const int magnitude = std::abs(linear);
    int half_step = 8;
    for (int edge = 512; edge <= 16384; edge *= 2) {
      if (magnitude >= edge) half_step *= 2;
    }
    const int decoded = DecodeALaw(EncodeALaw(static_cast<std::int16_t>(linear)));
    ASSERT_LE(std::abs(decoded - linear), half_step) << "linear " << linear;
  }
}

TEST(ALawToPcm, SamplesDecodeToLittleEndianSixteenBitValues) {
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
