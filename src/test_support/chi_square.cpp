/*
 * Sums Pearson's statistic over the cells, then turns it into a p-value through the regularised
 * incomplete gamma function. ChiSquareUpperTail picks whichever of the two expansions converges
 * quickly for its arguments, so the helpers must be called only on their own side of x = a + 1.
 */
#include "test_support/chi_square.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace kolvento::test {
namespace {

// P(a, x) by its series, for x < a + 1.
double LowerBySeries(double a, double x) {
  double term = 1 / a;
  double sum = term;
  for (int n = 1; n < 10000 && std::fabs(term) > std::fabs(sum) * 1e-16; ++n) {
    term *= x / (a + n);
    sum += term;
  }
  // The factor is formed as a logarithm, since x to the power a and gamma(a) could each overflow
  // alone.
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by Lentz's continued fraction, for x >= a + 1.
double UpperByFraction(double a, double x) {
  constexpr double kTiny = 1e-300;
  double b = x + 1 - a;
  double c = 1 / kTiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i < 10000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    // The double just below 1 is 1.1e-16 away, so this stops only once delta is exactly 1.
    if (std::fabs(delta - 1) < 1e-16) break;
  }
  return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double ChiSquareUpperTail(double statistic, int degrees) {
  const double a = degrees / 2.0;
  const double x = statistic / 2.0;
  if (x <= 0) return 1;
  return x < a + 1 ? 1 - LowerBySeries(a, x) : UpperByFraction(a, x);
}

// Needs a weight for each count. Counts {10, 20} with weights {1, 1} expect 15 each, giving 25/15
// + 25/15 = 3.33 with 1 degree.
ChiSquare ChiSquareTest(std::span<const std::int64_t> observed, std::span<const double> weights) {
  const double total_weight = std::accumulate(weights.begin(), weights.end(), 0.0);
  const auto total = static_cast<double>(std::accumulate(observed.begin(), observed.end(), std::int64_t{0}));
  ChiSquare result;
  int cells = 0;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    const double expected = total * weights[i] / total_weight;
    if (expected == 0) {
      // A count where none can be is as far from the law as it gets.
      if (observed[i] != 0) result.statistic = std::numeric_limits<double>::infinity();
      continue;
    }
    ++cells;
    const double difference = static_cast<double>(observed[i]) - expected;
    result.statistic += difference * difference / expected;
  }
  result.degrees = cells - 1;
  // An infinite statistic would turn the exponent into infinity minus infinity, hence the direct
  // 0.
  result.p_value = std::isinf(result.statistic) ? 0 : ChiSquareUpperTail(result.statistic, result.degrees);
  return result;
}

}  // namespace kolvento::test
