#include "record/random_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento {
namespace {

// The C++ standard fixes mt19937's output, which is what makes a seed mean
// the same file everywhere; check the one value it names.
TEST(RandomSourceTest, EngineIsTheStandardMt19937) {
  std::mt19937 engine;
  engine.discard(9999);
  EXPECT_EQ(engine(), 4123659995u);
}

// For a power-of-two bound nothing is ever rejected, so each draw is the top
// bits of one engine output: an independent way to get the same numbers.
TEST(RandomSourceTest, PowerOfTwoBoundsTakeTheTopBitsOfEachOutput) {
  Mt19937Source source(12345);
  std::mt19937 engine(12345);
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(i % 8) + 1;
    ASSERT_EQ(source.Draw(1u << bits), engine() >> (32 - bits)) << "draw " << i;
  }
}

TEST(RandomSourceTest, BoundOfOneAlwaysGivesZero) {
  Mt19937Source source(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(source.Draw(1), 0u);
}

// A chi-square test over the bounds the calls use. Limits are the 99.99th
// percentile of the chi-square distribution, so a sound draw fails once in
// ten thousand seeds, and the seed is fixed.
TEST(RandomSourceTest, DrawsAreUniformOverEachBound) {
  struct Case {
    std::uint32_t bound;
    double limit;
  };
  const Case cases[] = {{9, 32.3}, {10, 34.1}, {24, 57.3}, {100, 160.2}, {999, 1172.8}};
  Mt19937Source source(20261215);
  for (const auto& c : cases) {
    const int per_bin = 200;
    std::vector<int> bins(c.bound, 0);
    for (std::uint32_t i = 0; i < c.bound * per_bin; ++i) {
      const std::uint32_t value = source.Draw(c.bound);
      ASSERT_LT(value, c.bound);
      ++bins[value];
    }
    double chi_square = 0;
    for (int observed : bins) chi_square += (observed - per_bin) * (observed - per_bin) / double(per_bin);
    EXPECT_LT(chi_square, c.limit) << "bound " << c.bound;
  }
}

}  // namespace
}  // namespace kolvento
