// Validating a 10000-call file with recordings against reading the same file
// raw in the same 64 KiB pieces: the ratio says what the checks cost beyond
// the reading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/bench_output.h"
#include "callfile/call_file_walker.h"
#include "inspect/call_file_summary.h"
#include "platform/file_system.h"

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

// The file both benchmarks read, made once.
const std::string& FileWithRecordings() {
  static const std::string path =
      GeneratedCallFile(OutputDirectory() / "inspect" / "Rozmowy.XA6", OutputMode::kWithRecordings, 10000).string();
  return path;
}

void BM_InspectFile(benchmark::State& state) {
  const std::string& path = FileWithRecordings();
  for (auto _ : state) {
    OpenedInput input = PosixFileSystem().OpenForReading(path);
    SummaryCollector summary;
    const WalkResult result = WalkCallFile(*input.file, summary);
    if (result.end != WalkEnd::kValid) state.SkipWithError("the generated file is not valid");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_InspectFile)->Unit(benchmark::kMillisecond);

void BM_ReadFileRaw(benchmark::State& state) {
  const std::string& path = FileWithRecordings();
  std::vector<std::uint8_t> buffer(std::size_t{64} * 1024);
  for (auto _ : state) {
    OpenedInput input = PosixFileSystem().OpenForReading(path);
    std::size_t total = 0;
    for (ReadResult read = input.file->Read(buffer); read.count > 0 && read.status.ok();
         read = input.file->Read(buffer)) {
      total += read.count;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_ReadFileRaw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvento::bench
