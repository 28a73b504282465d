// A run under a scenario that uses every law at once, against the default
// generator's run of as many calls to the same place: the ratio is what the
// scenario's draws cost. Both write to /dev/null, so no disk enters either.
#include <benchmark/benchmark.h>

#include "run/generation_run.h"

namespace kolvento::bench {
namespace {

constexpr int kMillion = 1'000'000;

// An office's four weeks, in seconds, in chronological order; a population
// of 100000 numbers called by Zipf's law; 1 % duplicates.
scenario::Scenario OfficeWeeks() {
  scenario::Scenario scenario;
  scenario.duplicates = 0.01;
  scenario::TimeLaw time;
  time.from = {2024, 3, 4, 0};
  time.to = {2024, 3, 31, scenario::LastTickOfDay(scenario::TimeStep::kSecond)};
  time.step = scenario::TimeStep::kSecond;
  time.hours = {0, 0, 0, 0, 0, 0, 1, 3, 8, 10, 10, 9, 6, 8, 9, 9, 8, 5, 3, 2, 1, 1, 0, 0};
  time.weekdays = {10, 10, 10, 10, 10, 2, 1};
  time.order = scenario::TimeOrder::kChronological;
  scenario.time = time;
  scenario::NumberLaw numbers;
  numbers.patterns = {{"48#########", 90}, {"0048#########", 10}};
  numbers.population = 100000;
  numbers.popularity = scenario::Popularity::kZipf;
  numbers.zipf_exponent = 1.1;
  scenario.numbers = numbers;
  return scenario;
}

RunSettings MillionCallsToDevNull() {
  RunSettings settings;
  settings.count = kMillion;
  settings.seed = 1;
  settings.output_path = "/dev/null";
  return settings;
}

void TimeRun(benchmark::State& state, const RunSettings& settings) {
  RunObserver unobserved;
  for (auto _ : state) {
    if (GenerationRun(settings, unobserved).result != RunResult::kCompleted) state.SkipWithError("run failed");
  }
  state.SetItemsProcessed(state.iterations() * kMillion);
}

// The population is drawn once per run, inside the time measured.
void BM_ScenarioOfficeWeek(benchmark::State& state) {
  RunSettings settings = MillionCallsToDevNull();
  settings.scenario = OfficeWeeks();
  TimeRun(state, settings);
}
BENCHMARK(BM_ScenarioOfficeWeek)->Unit(benchmark::kMillisecond);

void BM_DefaultMillionToDevNull(benchmark::State& state) { TimeRun(state, MillionCallsToDevNull()); }
BENCHMARK(BM_DefaultMillionToDevNull)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvento::bench
