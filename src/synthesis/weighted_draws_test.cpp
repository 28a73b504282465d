#include "synthesis/weighted_draws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_support/scripted_random_source.h"

namespace kolvento {
namespace {

// Two draws, of 26 and 27 bits, make the 53 bits of the double: the
// smallest and largest answers give 0 and the largest double below 1.
TEST(WeightedDrawsTest, AUnitIsTwoDrawsMadeExact) {
  struct Case {
    std::uint32_t high;
    std::uint32_t low;
    double expected;
  };
  const Case cases[] = {
      {0, 0, 0.0},
      {0, 1, std::ldexp(1.0, -53)},
      {1, 0, std::ldexp(1.0, -26)},
      {(1u << 25), 0, 0.5},
      {(1u << 26) - 1, (1u << 27) - 1, 1.0 - std::ldexp(1.0, -53)},
  };
  for (const Case& c : cases) {
    test::ScriptedRandomSource random({c.high, c.low});
    EXPECT_EQ(DrawUnit(random), c.expected) << c.high << " " << c.low;
    EXPECT_EQ(random.bounds(), (std::vector<std::uint32_t>{1u << 26, 1u << 27}));
  }
}

TEST(WeightedDrawsTest, APositionPicksTheFirstItemWhoseSumExceedsIt) {
  struct Case {
    const char* comment;
    std::vector<double> weights;
    double x;
    std::size_t expected;
  };
  const Case cases[] = {
      {"an item of weight 0 first is never picked, even at 0", {0, 1, 0, 3}, 0.0, 1},
      {"within the first positive item", {0, 1, 0, 3}, 0.999, 1},
      {"at its end: the next positive one, past the item of weight 0", {0, 1, 0, 3}, 1.0, 3},
      {"at the total: the last item of positive weight", {0, 1, 0, 3}, 4.0, 3},
      {"past the total", {0, 1, 0, 3}, 100.0, 3},
      {"at the total, trailing items of weight 0 are skipped", {2, 0, 0}, 2.0, 0},
      {"a single item", {5}, 4.9, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeightedChoice(c.weights).PickAt(c.x), c.expected) << c.comment;
  }
}

TEST(WeightedDrawsTest, AChoiceAmongTheFirstItemsStaysAmongThem) {
  const std::vector<double> weights = {1, 0, 1, 1};
  const WeightedChoice choice(weights);
  EXPECT_EQ(choice.PickAmongFirst(0.5, 2), 0u);
  EXPECT_EQ(choice.PickAmongFirst(1.5, 2), 0u) << "past the first two: their last of positive weight";
  EXPECT_EQ(choice.PickAmongFirst(1.5, 3), 2u);
  EXPECT_EQ(choice.Start(2), 1.0);
  EXPECT_EQ(choice.Weight(3), 1.0);
}

TEST(WeightedDrawsTest, UnitsPickItemsInProportionToTheirWeights) {
  const std::vector<double> weights = {1, 0, 2, 1};
  const WeightedChoice choice(weights);
  // Every 1/1000 of the unit interval: a quarter, nothing, a half, a quarter.
  std::vector<int> picked(weights.size());
  for (int i = 0; i < 1000; ++i) ++picked[choice.Pick(i / 1000.0)];
  EXPECT_EQ(picked, (std::vector<int>{250, 0, 500, 250}));
}

TEST(WeightedDrawsTest, NormalisedWeightsHaveTheLargestAtOne) {
  const std::vector<double> huge = {1e308, 5e307, 0};
  const std::vector<double> normalised = Normalised(huge);
  EXPECT_EQ(normalised, (std::vector<double>{1, 0.5, 0}));
  EXPECT_TRUE(std::isfinite(WeightedChoice(normalised).total())) << "summed as written, 1e308 + 5e307 would overflow";
}

// Our own logarithm and exponential agree with the C library's pow to the
// rounding of exponent * ln(rank), the argument of the exponential: a few
// units in the last place, over the ranks and exponents a population sees.
TEST(WeightedDrawsTest, InversePowerAgreesWithPow) {
  for (const double exponent : {0.3, 0.5, 1.0, 1.1, 2.0, 3.7, 10.0}) {
    EXPECT_EQ(InversePower(1, exponent), 1.0) << exponent;
    for (std::int64_t rank = 2; rank < 2'000'000'000; rank = rank * 3 + 1) {
      const double expected = std::pow(static_cast<double>(rank), -exponent);
      const double argument = exponent * std::log(static_cast<double>(rank));
      EXPECT_NEAR(InversePower(rank, exponent), expected, expected * (4 + argument) * 0x1p-52)
          << rank << "^-" << exponent;
    }
  }
  EXPECT_EQ(InversePower(1'000'000'000, 100.0), 0.0) << "far below the least double";
}

// Zipf's table decreases with the rank, strictly while the weights are
// distinct doubles: a rank never outweighs the one before it.
TEST(WeightedDrawsTest, InversePowerNeverGrowsWithTheRank) {
  for (const double exponent : {0.01, 1.0, 1.5}) {
    double previous = InversePower(1, exponent);
    for (std::int64_t rank = 2; rank <= 200000; ++rank) {
      const double weight = InversePower(rank, exponent);
      ASSERT_LE(weight, previous) << rank << "^-" << exponent;
      previous = weight;
    }
  }
}

}  // namespace
}  // namespace kolvento
