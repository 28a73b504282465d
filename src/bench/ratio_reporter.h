#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kolvento::bench {

// The console report, then one line per pair: how many times slower the first
// benchmark is than the second (or than the sum of several, for a whole
// against its parts). Both run in the same process, one after the other, so
// the ratio holds on a noisy shared machine where absolute times don't.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using Pair = std::pair<std::string, std::string>;
  using Sum = std::pair<std::string, std::vector<std::string>>;
  // Colour only on a terminal, so the figures can be copied from a file.
  explicit RatioReporter(std::vector<Pair> pairs, std::vector<Sum> sums = {})
      : ConsoleReporter(::isatty(STDOUT_FILENO) == 1 ? OO_Defaults : OO_Tabular),
        pairs_(std::move(pairs)),
        sums_(std::move(sums)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    out << "\nratios (real time):\n";
    for (const auto& [slow, fast] : pairs_) {
      if (!times_.contains(slow) || !times_.contains(fast)) continue;
      out << "  " << slow << " / " << fast << " = " << times_[slow] / times_[fast] << "\n";
    }
    for (const auto& [whole, parts] : sums_) {
      if (!times_.contains(whole)) continue;
      double sum = 0;
      std::string names;
      for (const std::string& part : parts) {
        if (!times_.contains(part)) sum = -1;
        if (sum >= 0) sum += times_[part];
        names += (names.empty() ? "" : " + ") + part;
      }
      if (sum > 0) out << "  " << whole << " / (" << names << ") = " << times_[whole] / sum << "\n";
    }
  }

 private:
  std::vector<Pair> pairs_;
  std::vector<Sum> sums_;
  std::map<std::string, double> times_;
};

}  // namespace kolvento::bench
