// Reads tables of counts, one per line, "o1 o2 ... | e1 e2 ...", and prints
// for each the pooled cells' chi-square statistic, degrees of freedom and
// p-value, or "untested": for chi_square_scipy_test.py, which checks them
// against scipy.stats.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "conformance/chi_square.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::vector<std::int64_t> observed;
    std::vector<double> expected;
    std::string field;
    bool after_bar = false;
    while (fields >> field) {
      if (field == "|") {
        after_bar = true;
      } else if (after_bar) {
        expected.push_back(std::stod(field));
      } else {
        observed.push_back(std::stoll(field));
      }
    }
    const kolvento::PooledCells pooled = kolvento::Pooled(observed, expected);
    const std::optional<kolvento::ChiSquare> result = kolvento::ChiSquareOfCounts(pooled.observed, pooled.expected);
    if (!result) {
      std::puts("untested");
    } else {
      std::printf("%.17g %d %.17g\n", result->statistic, result->degrees, result->p_value);
    }
  }
  return 0;
}
