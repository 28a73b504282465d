/*
 * Checks the chi-square functions against published critical values, against counts placed on and
 * off a known law, and on input that must give no result instead of a passing one.
 */
#include "conformance/chi_square.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kolvento {
namespace {

// Critical values from the published tables of the chi-square distribution.
TEST(ChiSquareTest, UpperTailMatchesPublishedCriticalValues) {
  struct Case {
    int degrees;
    double statistic;
    double p;
  };
  const Case cases[] = {
      {1, 3.841, 0.05},   {1, 10.828, 0.001},  {3, 11.345, 0.01},    {6, 12.592, 0.05},
      {10, 18.307, 0.05}, {23, 49.728, 0.001}, {100, 124.342, 0.05}, {100, 67.328, 0.995},
  };
  for (const Case& c : cases) {
    // The tolerance is relative, 0.2 % of each p, because the tabled statistics are rounded to
    // three decimals.
    EXPECT_NEAR(ChiSquareUpperTail(c.statistic, c.degrees), c.p, c.p * 2e-3) << c.degrees << " " << c.statistic;
  }
}

TEST(ChiSquareTest, CountsOnTheLawPassAndCountsOffItFail) {
  const std::vector<double> weights = {1, 2, 0, 1};
  const std::vector<std::int64_t> on_law = {2500, 5000, 0, 2500};
  // With 10000 calls the law expects 2500, 5000, 0 and 2500, so the statistic is 500² / 2500 +
  // 500² / 5000 = 150 on 2 degrees.
  const std::vector<std::int64_t> off_law = {3000, 4500, 0, 2500};
  const std::vector<std::int64_t> in_a_cell_of_weight_0 = {2500, 5000, 1, 2500};
  EXPECT_EQ(ChiSquareTest(on_law, weights).degrees, 2);
  EXPECT_GT(ChiSquareTest(on_law, weights).p_value, 0.99);
  EXPECT_LT(ChiSquareTest(off_law, weights).p_value, 1e-6);
  // One count where none can occur makes the statistic infinite, hence a p of exactly 0.
  EXPECT_EQ(ChiSquareTest(in_a_cell_of_weight_0, weights).p_value, 0);
}

// No result stands on a number that is not one: a cell that expects
// nothing, or NaN, or a statistic that overflows gives none, so that a
// verdict never reads p = 1 off a NaN.
TEST(ChiSquareTest, NoResultFromCellsOrStatisticsThatAreNotNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // In the last row the squared difference is about 2e37, and dividing it by 1e-300 passes the
  // range of a double.
  const struct {
    const char* what;
    std::vector<std::int64_t> observed;
    std::vector<double> expected;
  } refused[] = {
      {"no cells", {}, {}},
      {"one cell", {10}, {10}},
      {"0 / 0 in every cell", {0, 0, 0}, {nan, nan, nan}},
      {"a cell that expects nothing", {5, 0}, {5, 0}},
      {"a cell that expects less than nothing", {5, 5}, {15, -5}},
      {"an infinite expectation", {5, 5}, {5, inf}},
      {"a statistic past the largest double", {std::int64_t{1} << 62, 0}, {1e-300, 1}},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(ChiSquareOfCounts(c.observed, c.expected)) << c.what;
  }
  for (const double statistic : {nan, inf, -1.0}) {
    EXPECT_FALSE(ChiSquareOf(statistic, 3)) << statistic;
  }
  // A finite statistic is refused as well when it has no degree of freedom.
  EXPECT_FALSE(ChiSquareOf(1.0, 0));
  EXPECT_TRUE(std::isnan(ChiSquareUpperTail(nan, 3))) << "NaN must not pass as p = 1";
  EXPECT_TRUE(std::isnan(ChiSquareUpperTail(1.0, 0)));

  // Both cells are 5 away from 15, so each adds 25 / 15, and two cells leave one degree.
  const std::optional<ChiSquare> fine = ChiSquareOfCounts(std::vector<std::int64_t>{10, 20}, std::vector{15.0, 15.0});
  ASSERT_TRUE(fine);
  EXPECT_DOUBLE_EQ(fine->statistic, 25.0 / 15 * 2);
  EXPECT_EQ(fine->degrees, 1);
  EXPECT_NEAR(fine->p_value, 0.0679, 1e-4);
}

}  // namespace
}  // namespace kolvento
