#pragma once

#include <cstdint>
#include <span>

// Pearson's chi-square test of counts against the probabilities they should
// follow, for the statistical checks of the generator's laws. Every check
// uses a fixed seed, so it passes or fails the same way on every run; the
// level says how unlikely a sound generator's counts would have to be to
// fail it.
namespace kolvento::test {

// The probability that a chi-square variable of `degrees` degrees of freedom
// is at least `statistic`: Q(degrees / 2, statistic / 2), the regularised
// upper incomplete gamma function.
double ChiSquareUpperTail(double statistic, int degrees);

struct ChiSquare {
  double statistic = 0;
  int degrees = 0;
  double p_value = 1;
};

// `observed` counts against `weights` (any scale; cells of weight 0 must
// have no count, and are left out of the degrees of freedom).
ChiSquare ChiSquareTest(std::span<const std::int64_t> observed, std::span<const double> weights);

}  // namespace kolvento::test
