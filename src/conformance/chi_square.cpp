/*
 * Turns counts and expected counts into a chi-square statistic, its degrees of freedom and a
 * p-value, with ChiSquareUpperTail as the one source of p-values. Pooled prepares cells for
 * ChiSquareOfCounts, which passes its sum to ChiSquareOf. ChiSquareTest stands apart: it scales
 * weights itself and does not pool.
 */
#include "conformance/chi_square.h"

#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>
#include <numeric>

namespace kolvento {

double ChiSquareUpperTail(double statistic, int degrees) {
  if (std::isnan(statistic) || degrees < 1) return std::numeric_limits<double>::quiet_NaN();
  if (statistic <= 0) return 1;
  if (std::isinf(statistic)) return 0;
  return boost::math::gamma_q(degrees / 2.0, statistic / 2.0);
}

ChiSquare ChiSquareTest(std::span<const std::int64_t> observed, std::span<const double> weights) {
  const double total_weight = std::accumulate(weights.begin(), weights.end(), 0.0);
  const auto total = static_cast<double>(std::accumulate(observed.begin(), observed.end(), std::int64_t{0}));
  ChiSquare result;
  int cells = 0;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    const double expected = total * weights[i] / total_weight;
    // Dividing by this expectation would give NaN or infinity, so the cell is settled here. An
    // infinite statistic stays infinite whatever later cells add.
    if (expected == 0) {
      if (observed[i] != 0) result.statistic = std::numeric_limits<double>::infinity();
      continue;
    }
    ++cells;
    const double difference = static_cast<double>(observed[i]) - expected;
    result.statistic += difference * difference / expected;
  }
  result.degrees = cells - 1;
  result.p_value = ChiSquareUpperTail(result.statistic, result.degrees);
  return result;
}

PooledCells Pooled(std::span<const std::int64_t> observed, std::span<const double> expected, double least_expected) {
  PooledCells pooled;
  bool open = false;  // whether the last cell still takes neighbours
  for (std::size_t i = 0; i < observed.size(); ++i) {
    if (expected[i] <= 0) continue;
    if (!open) {
      pooled.observed.push_back(0);
      pooled.expected.push_back(0);
    }
    // With a least of 5, expectations 2, 2, 2, 7, 1 give cells of 6 and 7, then an open one of 1
    // that joins the 7 to make 8.
    pooled.observed.back() += observed[i];
    pooled.expected.back() += expected[i];
    open = pooled.expected.back() < least_expected;
  }
  // A single open cell has no neighbour to join and stays as it is; ChiSquareOfCounts then gives
  // no result for it.
  if (open && pooled.expected.size() >= 2) {
    pooled.observed[pooled.observed.size() - 2] += pooled.observed.back();
    pooled.expected[pooled.expected.size() - 2] += pooled.expected.back();
    pooled.observed.pop_back();
    pooled.expected.pop_back();
  }
  return pooled;
}

std::optional<ChiSquare> ChiSquareOf(double statistic, int degrees) {
  if (!std::isfinite(statistic) || statistic < 0 || degrees < 1) return std::nullopt;
  return ChiSquare{statistic, degrees, ChiSquareUpperTail(statistic, degrees)};
}

std::optional<ChiSquare> ChiSquareOfCounts(std::span<const std::int64_t> observed, std::span<const double> expected) {
  if (observed.size() < 2 || expected.size() != observed.size()) return std::nullopt;
  double statistic = 0;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(expected[i] > 0) || !std::isfinite(expected[i])) return std::nullopt;
    const double difference = static_cast<double>(observed[i]) - expected[i];
    statistic += difference * difference / expected[i];
  }
  return ChiSquareOf(statistic, static_cast<int>(observed.size()) - 1);
}

}  // namespace kolvento
