// SynthesizeCall against the draws alone: the same bounded draws from the same
// generator, so the difference is what filling the record costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "synthesis/call_synthesis.h"

namespace kolvento::bench {
namespace {

// The bounds a run of calls asks for, in order, taken once from real calls.
class BoundRecorder final : public RandomSource {
 public:
  explicit BoundRecorder(std::uint32_t seed) : inner_(seed) {}
  std::uint32_t Draw(std::uint32_t bound) override {
    bounds.push_back(bound);
    return inner_.Draw(bound);
  }
  std::vector<std::uint32_t> bounds;

 private:
  Mt19937Source inner_;
};

constexpr int kCalls = 10000;

const std::vector<std::uint32_t>& BoundsOfTenThousandCalls() {
  static const std::vector<std::uint32_t> bounds = [] {
    BoundRecorder recorder(1);
    CallRecord record;
    for (int i = 0; i < kCalls; ++i) SynthesizeCall(recorder, record);
    return recorder.bounds;
  }();
  return bounds;
}

void BM_SynthesizeCall(benchmark::State& state) {
  Mt19937Source source(1);
  CallRecord record;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      SynthesizeCall(source, record);
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SynthesizeCall)->Unit(benchmark::kMicrosecond);

void BM_DrawsOnly(benchmark::State& state) {
  const auto& bounds = BoundsOfTenThousandCalls();
  Mt19937Source source(1);
  RandomSource& random = source;  // drawn through the interface, as the synthesis does
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (std::uint32_t bound : bounds) sum += random.Draw(bound);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  state.counters["draws_per_call"] = static_cast<double>(bounds.size()) / kCalls;
}
BENCHMARK(BM_DrawsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kolvento::bench
