#include "conformance/chi_square.h"

#include <gtest/gtest.h>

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
    EXPECT_NEAR(ChiSquareUpperTail(c.statistic, c.degrees), c.p, c.p * 2e-3) << c.degrees << " " << c.statistic;
  }
}

TEST(ChiSquareTest, CountsOnTheLawPassAndCountsOffItFail) {
  const std::vector<double> weights = {1, 2, 0, 1};
  const std::vector<std::int64_t> on_law = {2500, 5000, 0, 2500};
  const std::vector<std::int64_t> off_law = {3000, 4500, 0, 2500};
  const std::vector<std::int64_t> in_a_cell_of_weight_0 = {2500, 5000, 1, 2500};
  EXPECT_EQ(ChiSquareTest(on_law, weights).degrees, 2);
  EXPECT_GT(ChiSquareTest(on_law, weights).p_value, 0.99);
  EXPECT_LT(ChiSquareTest(off_law, weights).p_value, 1e-6);
  EXPECT_EQ(ChiSquareTest(in_a_cell_of_weight_0, weights).p_value, 0);
}

}  // namespace
}  // namespace kolvento
