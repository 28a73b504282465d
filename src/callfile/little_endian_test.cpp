/*
 * Checks the integer encoder and decoder separately against bytes written by hand, so an error
 * made the same way in both cannot cancel out. Stores go into a prefilled buffer, whose
 * surrounding bytes must survive. Loads take several widths and offsets from one fixed array.
 */
#include "callfile/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kolvento {
namespace {

// Bytes written out by hand, least significant first, each at an odd offset
// so that a misaligned store would show.
TEST(LittleEndianTest, StoresEveryByteInItsPlaceAndTouchesNothingElse) {
  // A nonzero fill that occurs in no expected value: on a zeroed buffer, the "u32 zero" case would
  // pass even if nothing were stored.
  constexpr std::uint8_t kFill = 0xAA;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> expected;  // from offset 1
    // Lambdas without captures convert to this plain pointer, so one table can hold stores of
    // different integer types.
    void (*store)(std::span<std::uint8_t>);
  };
  const Case cases[] = {
      {"u8", {0x7F}, [](std::span<std::uint8_t> b) { StoreLittleEndian<std::uint8_t>(b, 1, 0x7F); }},
      {"u16", {0x34, 0x12}, [](std::span<std::uint8_t> b) { StoreLittleEndian<std::uint16_t>(b, 1, 0x1234); }},
      {"u16 with its top bit set",
       {0x01, 0x80},
       [](std::span<std::uint8_t> b) { StoreLittleEndian<std::uint16_t>(b, 1, 0x8001); }},
      {"u32",
       {0x04, 0x03, 0x02, 0x01},
       [](std::span<std::uint8_t> b) { StoreLittleEndian<std::uint32_t>(b, 1, 0x01020304); }},
      {"u32 all ones",
       {0xFF, 0xFF, 0xFF, 0xFF},
       [](std::span<std::uint8_t> b) { StoreLittleEndian<std::uint32_t>(b, 1, 0xFFFFFFFF); }},
      {"u32 zero",
       {0x00, 0x00, 0x00, 0x00},
       [](std::span<std::uint8_t> b) { StoreLittleEndian<std::uint32_t>(b, 1, 0); }},
      {"u64",
       {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0xF1},
       [](std::span<std::uint8_t> b) { StoreLittleEndian<std::uint64_t>(b, 1, 0xF102030405060708); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Room for the widest case: one guard byte, eight bytes of a u64 and one guard byte after it.
    std::array<std::uint8_t, 10> bytes;
    bytes.fill(kFill);
    c.store(bytes);
    EXPECT_EQ(bytes[0], kFill) << "the byte before";
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(bytes[1 + i], c.expected[i]) << "byte " << i;
    for (std::size_t i = 1 + c.expected.size(); i < bytes.size(); ++i) EXPECT_EQ(bytes[i], kFill) << "byte " << i;
  }
}

TEST(LittleEndianTest, LoadsTheLeastSignificantByteFirst) {
  // 0xEE lies before every load, so a load that ignored its offset would pick it up.
  const std::array<std::uint8_t, 9> bytes = {0xEE, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0xF1};
  EXPECT_EQ(LoadLittleEndian<std::uint8_t>(bytes, 1), 0x08);
  EXPECT_EQ(LoadLittleEndian<std::uint16_t>(bytes, 1), 0x0708);
  // Takes the last two bytes, 0x02 then 0xF1. The later byte is the more significant, which gives
  // 0xF102.
  EXPECT_EQ(LoadLittleEndian<std::uint16_t>(bytes, 7), 0xF102);
  EXPECT_EQ(LoadLittleEndian<std::uint32_t>(bytes, 1), 0x05060708u);
  EXPECT_EQ(LoadLittleEndian<std::uint32_t>(bytes, 5), 0xF1020304u);
  EXPECT_EQ(LoadLittleEndian<std::uint64_t>(bytes, 1), 0xF102030405060708u);
}

}  // namespace
}  // namespace kolvento
