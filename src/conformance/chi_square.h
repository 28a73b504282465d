#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Pearson's chi-square test of counts against the counts a law expects.
namespace kolvento {

// The probability that a chi-square variable of `degrees` degrees of freedom
// is at least `statistic`: Q(degrees / 2, statistic / 2), the regularised
// upper incomplete gamma function. NaN for a statistic that is NaN or fewer
// than one degree of freedom: no probability, never one that passes.
double ChiSquareUpperTail(double statistic, int degrees);

struct ChiSquare {
  double statistic = 0;
  int degrees = 0;
  double p_value = 1;
};

// `observed` counts against `weights` (any scale), cell by cell. Cells of
// weight 0 are left out of the degrees of freedom; a count in one is as far
// from the law as it gets (p = 0).
ChiSquare ChiSquareTest(std::span<const std::int64_t> observed, std::span<const double> weights);

// The cells for a test whose statistic follows the chi-square distribution
// closely enough: those a law expects nothing of left out, then neighbours
// joined, in order, until each expects at least `least_expected`; a last cell
// that still expects less joins the one before it.
struct PooledCells {
  std::vector<std::int64_t> observed;
  std::vector<double> expected;
};
PooledCells Pooled(std::span<const std::int64_t> observed, std::span<const double> expected, double least_expected = 5);

// A statistic with its degrees of freedom and p-value; none unless the
// statistic is finite and 0 or more and there is at least one degree, so
// that a result always holds numbers a verdict can stand on.
std::optional<ChiSquare> ChiSquareOf(double statistic, int degrees);

// The statistic and its degrees of freedom for counts against expected
// counts of the same total, cell by cell; none with fewer than two cells, nor
// when a cell's expected count is not a positive finite number.
std::optional<ChiSquare> ChiSquareOfCounts(std::span<const std::int64_t> observed, std::span<const double> expected);

}  // namespace kolvento
