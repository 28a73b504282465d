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
// benchmark is than the second. Both run in the same process, one after the
// other, so the ratio holds on a noisy shared machine where absolute times don't.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using Pair = std::pair<std::string, std::string>;
  // Colour only on a terminal, so the figures can be copied from a file.
  explicit RatioReporter(std::vector<Pair> pairs)
      : ConsoleReporter(::isatty(STDOUT_FILENO) == 1 ? OO_Defaults : OO_Tabular), pairs_(std::move(pairs)) {}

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
  }

 private:
  std::vector<Pair> pairs_;
  std::map<std::string, double> times_;
};

}  // namespace kolvento::bench
