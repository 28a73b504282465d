// 10000-call runs on the real disk, against handing the same bytes to the same
// file seam in the same pieces, and sequentially in 1 MiB pieces: the ratios
// say what a run costs beyond the I/O it cannot avoid.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "bench/bench_output.h"
#include "platform/file_system.h"
#include "platform/gathered_writes.h"
#include "platform/replacement.h"
#include "run/generation_run.h"
#include "synthesis/generated_calls.h"

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kCalls = 10000;
constexpr std::size_t kRecordBytes = 512;

// Writes sizes.size() pieces of the given sizes through the real file seam,
// each piece in writes of at most 1 MiB.
void WritePattern(benchmark::State& state, const std::vector<std::size_t>& sizes) {
  const std::string path = (OutputDirectory() / "pattern.bin").string();
  const std::vector<std::uint8_t> bytes(1 << 20, 0x55);
  std::size_t total = 0;
  for (auto _ : state) {
    CreatedFile created = CreateReplacement(SystemFileSystem(), path);
    if (!created.file) {
      state.SkipWithError(created.status.message().c_str());
      return;
    }
    total = 0;
    for (std::size_t size : sizes) {
      for (std::size_t left = size; left > 0;) {
        const std::size_t chunk = std::min(left, bytes.size());
        if (!created.file->Write(std::span(bytes.data(), chunk)).ok()) state.SkipWithError("write failed");
        left -= chunk;
      }
      total += size;
    }
    if (!created.file->Close().ok()) state.SkipWithError("close failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

RunSettings TenThousandCalls(OutputMode mode) {
  RunSettings settings;
  settings.count = kCalls;
  settings.mode = mode;
  settings.seed = 1;
  settings.directory = OutputDirectory().string();
  return settings;
}

void TimeRun(benchmark::State& state, OutputMode mode) {
  RunObserver unobserved;
  const RunSettings settings = TenThousandCalls(mode);
  for (auto _ : state) {
    if (GenerationRun(settings, unobserved).result != RunResult::kCompleted) state.SkipWithError("run failed");
  }
}

// The sizes of the writes a run makes, in order: one for each entry of its calls.
const std::vector<std::size_t>& WriteSizesOf(OutputMode mode) {
  static std::map<OutputMode, std::vector<std::size_t>> sizes;
  if (!sizes.contains(mode)) {
    GeneratedCalls calls(1, mode, {0, kCalls});
    std::vector<std::size_t>& of_mode = sizes[mode];
    while (const auto entry = calls.NextEntry()) {
      if (!entry->empty()) of_mode.push_back(entry->size());
    }
  }
  return sizes[mode];
}

std::size_t TotalOf(const std::vector<std::size_t>& sizes) {
  std::size_t total = 0;
  for (std::size_t size : sizes) total += size;
  return total;
}

void BM_PlainRun(benchmark::State& state) {
  TimeRun(state, OutputMode::kPlain);
  state.SetBytesProcessed(state.iterations() * kCalls * static_cast<std::int64_t>(kRecordBytes));
}
BENCHMARK(BM_PlainRun)->Unit(benchmark::kMillisecond);

void BM_RecordingsRun(benchmark::State& state) {
  const std::size_t total = TotalOf(WriteSizesOf(OutputMode::kWithRecordings));
  TimeRun(state, OutputMode::kWithRecordings);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(total));
}
BENCHMARK(BM_RecordingsRun)->Unit(benchmark::kMillisecond);

void BM_RecordingsWritePattern(benchmark::State& state) {
  WritePattern(state, WriteSizesOf(OutputMode::kWithRecordings));
}
BENCHMARK(BM_RecordingsWritePattern)->Unit(benchmark::kMillisecond);

void BM_RecordingsWriteSequential(benchmark::State& state) {
  WritePattern(state, {TotalOf(WriteSizesOf(OutputMode::kWithRecordings))});
}
BENCHMARK(BM_RecordingsWriteSequential)->Unit(benchmark::kMillisecond);

void BM_Write512Pattern(benchmark::State& state) {
  WritePattern(state, std::vector<std::size_t>(kCalls, kRecordBytes));
}
BENCHMARK(BM_Write512Pattern)->Unit(benchmark::kMillisecond);

void BM_WriteSequential(benchmark::State& state) { WritePattern(state, {kCalls * kRecordBytes}); }
BENCHMARK(BM_WriteSequential)->Unit(benchmark::kMillisecond);

// What a whole file costs: the writes of a 10000-call run replacing an
// existing file of the same size, through the file seam (a temporary file,
// locked, written, closed and renamed over the old one), against truncating
// the old file in place with raw POSIX calls and the same writes, gathered the
// same way.
// On a shared machine the disk's other users only ever add time: the fastest
// repetition is the one closest to the cost of the writes themselves.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void WriteExisting(benchmark::State& state, OutputMode mode, bool replace) {
  const std::string path =
      (OutputDirectory() / (std::string(replace ? "replaced-" : "truncated-") + std::string(OutputFileName(mode))))
          .string();
  const std::vector<std::size_t>& sizes = WriteSizesOf(mode);
  const std::vector<std::uint8_t> bytes(*std::max_element(sizes.begin(), sizes.end()), 0x55);
  const auto write_file = [&] {
    if (replace) {
      CreatedFile created = CreateReplacement(SystemFileSystem(), path);
      if (!created.file) return false;
      for (std::size_t size : sizes) {
        if (!created.file->Write(std::span(bytes.data(), size)).ok()) return false;
      }
      return created.file->Close().ok();
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    GatheredWrites writes([fd](std::span<const std::uint8_t> piece) {
      while (!piece.empty()) {
        const ssize_t written = ::write(fd, piece.data(), piece.size());
        if (written <= 0) return Status::Error("write failed");
        piece = piece.subspan(static_cast<std::size_t>(written));
      }
      return Status::Ok();
    });
    bool written = true;
    for (std::size_t size : sizes) written = written && writes.Write(std::span(bytes.data(), size)).ok();
    written = written && writes.Flush().ok();
    return ::close(fd) == 0 && written;
  };
  if (!write_file()) state.SkipWithError("the first file could not be written");  // the file to replace
  for (auto _ : state) {
    if (!write_file()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalOf(sizes)));
}

void BM_ReplaceExistingPlain(benchmark::State& state) { WriteExisting(state, OutputMode::kPlain, true); }
BENCHMARK(BM_ReplaceExistingPlain)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_TruncateExistingPlain(benchmark::State& state) { WriteExisting(state, OutputMode::kPlain, false); }
BENCHMARK(BM_TruncateExistingPlain)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_ReplaceExistingRecordings(benchmark::State& state) { WriteExisting(state, OutputMode::kWithRecordings, true); }
BENCHMARK(BM_ReplaceExistingRecordings)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_TruncateExistingRecordings(benchmark::State& state) {
  WriteExisting(state, OutputMode::kWithRecordings, false);
}
BENCHMARK(BM_TruncateExistingRecordings)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace kolvento::bench
