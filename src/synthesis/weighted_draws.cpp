#include "synthesis/weighted_draws.h"

#include <algorithm>
#include <cmath>

namespace kolvento {
namespace {

// ln 2 in two pieces: the first with its low bits zero, so that k * kLn2High
// is exact for any |k| < 2^11, as in fdlibm.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kSqrtHalf = 0.7071067811865476;

// ln x for a normal x > 0: x = m * 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh(z) = 2 (z + z^3/3 + z^5/5 + ...), z = (m - 1) / (m + 1),
// |z| < 0.172, so terms to z^25 reach below the last bit.
double Log(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // exact: m in [1/2, 1)
  if (m < kSqrtHalf) {
    m *= 2;
    --e;
  }
  const double z = (m - 1) / (m + 1);
  const double z2 = z * z;
  double series = 0;
  for (int k = 25; k >= 1; k -= 2) series = series * z2 + 1.0 / k;
  return e * kLn2High + (e * kLn2Low + 2 * z * series);
}

// e^y for y <= 0: y = k ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor
// series to r^18 in Horner's form, then scaled by 2^k exactly.
double Exp(double y) {
  if (!(y > -1100)) return 0;  // far below the least subnormal, and NaN
  const double k = std::floor(y / kLn2 + 0.5);
  const double r = (y - k * kLn2High) - k * kLn2Low;
  double sum = 1;
  for (int n = 18; n >= 1; --n) sum = 1 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));
}

}  // namespace

double DrawUnit(RandomSource& random) {
  const std::uint64_t high = random.Draw(std::uint32_t{1} << 26);
  const std::uint64_t low = random.Draw(std::uint32_t{1} << 27);
  return static_cast<double>((high << 27) | low) * 0x1p-53;
}

std::vector<double> Normalised(std::span<const double> weights) {
  const double largest = weights.empty() ? 0.0 : *std::max_element(weights.begin(), weights.end());
  std::vector<double> normalised(weights.begin(), weights.end());
  if (largest > 0) {
    for (double& weight : normalised) weight /= largest;
  }
  return normalised;
}

WeightedChoice::WeightedChoice(std::span<const double> weights) {
  cumulative_.reserve(weights.size());
  double sum = 0;
  for (const double weight : weights) cumulative_.push_back(sum += weight);
}

std::size_t WeightedChoice::PickAmongFirst(double x, std::size_t count) const {
  const auto end = cumulative_.begin() + static_cast<std::ptrdiff_t>(count);
  const auto found = std::upper_bound(cumulative_.begin(), end, x);
  if (found != end) return static_cast<std::size_t>(found - cumulative_.begin());
  // Past the end: the last item of positive weight, which sets the total.
  std::size_t last = count - 1;
  while (last > 0 && cumulative_[last] == cumulative_[last - 1]) --last;
  return last;
}

double InversePower(std::int64_t rank, double exponent) { return Exp(-exponent * Log(static_cast<double>(rank))); }

}  // namespace kolvento
