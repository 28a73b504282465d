#include "synthesis/random_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

// The multiply-and-reject draw, said another way: raw outputs x in 0..2^32-1
// fall into the buckets of r = floor(x * bound / 2^32), which hold
// floor(2^32 / bound) or one more; each result keeps exactly the
// floor(2^32 / bound) highest raw values of its bucket, so the lowest one of
// a fuller bucket is rejected and the engine asked again.
std::optional<std::uint32_t> KeptResult(std::uint64_t x, std::uint64_t bound) {
  constexpr std::uint64_t kRange = std::uint64_t{1} << 32;
  const std::uint64_t result = x * bound / kRange;
  const std::uint64_t next_bucket_starts = ((result + 1) * kRange + bound - 1) / bound;  // ceil
  if (x < next_bucket_starts - kRange / bound) return std::nullopt;
  return static_cast<std::uint32_t>(result);
}

// Bounds above 2^31 reject a raw output in up to half the draws, so every
// step of the draw is taken here; the expected draws come from the engine's
// raw outputs through KeptResult alone.
TEST(RandomSourceTest, LargeBoundsRejectExactlyTheLowestOfAFullerBucket) {
  struct Case {
    std::uint32_t bound;
    double rejected_share;  // of the raw outputs: (2^32 mod bound) / 2^32
  };
  const Case cases[] = {
      {2147483649u, 0.5},   // 2^31 + 1: each result keeps one raw value; about half the buckets hold two
      {3221225472u, 0.25},  // 3 * 2^30
      {2147483647u, 0.0},   // 2^31 - 1: 2^32 mod bound is 2, so a result almost never has two
      {4294967295u, 0.0},   // the largest bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bound " + std::to_string(c.bound));
    const std::uint32_t seed = 31;
    const int draws = 20000;
    Mt19937Source source(seed);
    std::mt19937 engine(seed);
    int rejected = 0;
    const auto next_kept = [&] {
      for (;;) {
        if (const auto kept = KeptResult(engine(), c.bound)) return *kept;
        ++rejected;
      }
    };
    for (int i = 0; i < draws; ++i) ASSERT_EQ(source.Draw(c.bound), next_kept()) << "draw " << i;
    const double share = double(rejected) / (draws + rejected);
    EXPECT_NEAR(share, c.rejected_share, 0.02);
  }
}

// KeptResult against values worked out by hand for the bound 2^31 + 1, where
// x * bound = x * 2^31 + x: below 2^31 an odd x keeps (x - 1) / 2 and an even
// one is rejected; from 2^31 on an even x keeps x / 2 and an odd one is
// rejected, except 2^32 - 1, which keeps 2^31.
TEST(RandomSourceTest, KeptResultAgreesWithHandWorkedValues) {
  constexpr std::uint64_t kBound = (std::uint64_t{1} << 31) + 1;
  struct Case {
    std::uint64_t raw;
    std::optional<std::uint32_t> kept;
  };
  const Case cases[] = {
      {0, std::nullopt},  // bucket 0 holds 0 and 1
      {1, 0u},
      {2, std::nullopt},  // bucket 1 holds 2 and 3
      {3, 1u},
      {2147483647u, 1073741823u},   // 2^31 - 1, the last odd value below 2^31
      {2147483648u, 1073741824u},   // 2^31: bucket 2^30 holds it alone
      {2147483649u, std::nullopt},  // from here the buckets pair x with x + 1, the odd one first
      {2147483650u, 1073741825u},
      {4294967294u, 2147483647u},  // 2^32 - 2
      {4294967295u, 2147483648u},  // 2^32 - 1: the largest result, bound - 1
  };
  for (const Case& c : cases) EXPECT_EQ(KeptResult(c.raw, kBound), c.kept) << "raw " << c.raw;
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
