#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "synthesis/random_source.h"

// The draws a scenario adds to the default generator's, built from the same
// bounded draw and from IEEE binary64 arithmetic alone (+, -, *, / and exact
// scalings), so that a seed gives the same calls with every compiler and
// standard library: no std::*_distribution, no std::pow, no std::exp.
namespace kolvento {

// A uniform double in [0, 1) with 53 random bits: (draw(2^26) * 2^27 +
// draw(2^27)) * 2^-53. A power of two is never rejected by the bounded draw,
// so this takes exactly two outputs of the generator.
double DrawUnit(RandomSource& random);

// The weights divided by the largest of them, so that no sum or product of
// them overflows however large the user wrote them.
std::vector<double> Normalised(std::span<const double> weights);

// A choice among items by weight. The weights are summed from the first:
// cumulative[i] = cumulative[i-1] + weight[i]. Position x in [0, total()]
// picks the first item whose cumulative sum exceeds x; an item of weight 0
// is never picked. A position at or past the total (u * total() rounds up to
// it when u is just below 1) picks the last item of positive weight.
class WeightedChoice {
 public:
  WeightedChoice() = default;
  // At least one weight must be positive; none negative, and their sum finite.
  explicit WeightedChoice(std::span<const double> weights);

  std::size_t Pick(double unit) const { return PickAt(unit * total()); }
  std::size_t PickAt(double x) const { return PickAmongFirst(x, cumulative_.size()); }
  // As PickAt, among the first `count` items only; at least one of them must
  // have positive weight.
  std::size_t PickAmongFirst(double x, std::size_t count) const;

  // The sum of the weights before item i (after the division).
  double Start(std::size_t i) const { return i == 0 ? 0.0 : cumulative_[i - 1]; }
  double Weight(std::size_t i) const { return cumulative_[i] - Start(i); }
  double total() const { return cumulative_.empty() ? 0.0 : cumulative_.back(); }
  std::size_t size() const { return cumulative_.size(); }

 private:
  std::vector<double> cumulative_;
};

// rank^-exponent, for rank >= 1 and exponent > 0: Zipf's weight of a rank.
// Computed as exp(-exponent * ln(rank)) by a logarithm and an exponential of
// our own, written with + - * / and exact scalings by powers of two only, so
// that the table of a population is the same bits on every IEEE machine. It
// agrees with std::pow to the rounding of exponent * ln(rank), a relative
// (4 + exponent * ln(rank)) * 2^-52 at most; a weight below about 1e-308 is 0.
double InversePower(std::int64_t rank, double exponent);

}  // namespace kolvento
