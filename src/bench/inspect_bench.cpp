// The reader's cost against reading alone. A 10000-call file with recordings
// is validated against reading it raw in the same 64 KiB pieces, so the ratio
// says what the checks cost beyond the reading. A million-call plain file
// (512 MB) is validated as `kolvento-inspect FILE` does against `cat FILE`,
// both from the page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_output.h"
#include "callfile/call_file_reader.h"
#include "callfile/output_mode.h"
#include "inspect/call_file_summary.h"
#include "inspect/inspect_command.h"
#include "inspect/inspect_options.h"
#include "platform/file_system.h"

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMillion = 1'000'000;

// A run's file, written straight from the stream of its calls.
std::string MadeFile(OutputMode mode, std::int64_t calls) {
  return GeneratedCallFile(OutputDirectory() / "inspect" / OutputFileName(mode), mode, calls).string();
}

// Each file is made once per process; empty when it could not be.
const std::string& FileWithRecordings() {
  static const std::string path = MadeFile(OutputMode::kWithRecordings, 10000);
  return path;
}

const std::string& MillionPlainFile() {
  static const std::string path = MadeFile(OutputMode::kPlain, kMillion);
  return path;
}

// The loop of a plain `kolvento-inspect FILE`: a stop check before each
// entry, then the summary.
bool ValidatesAsInspectDoes(const std::string& path) {
  OpenedInput input = SystemFileSystem().OpenForReading(path);
  if (!input.file) return false;
  const std::function<int()> no_stop = [] { return 0; };
  SummaryCollector summary;
  CallFileReader reader(*input.file);
  while (const CallFileEntry* entry = reader.Next()) {
    if (no_stop() != 0) break;
    summary.Add(*entry);
  }
  benchmark::DoNotOptimize(summary.summary());
  return reader.outcome().end == ReadEnd::kValid;
}

// `cat FILE > /dev/null` as the shell runs it: a process of its own.
bool CatSucceeds(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string cat = "/bin/cat";
  std::string file = path;
  char* argv[] = {cat.data(), file.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Repetitions of one benchmark run shuffled among those of the others
// (bench_main.cpp turns on random interleaving), each after a read that puts
// the file in the page cache, and the median counts: so the validation and
// cat share the machine's quiet and busy moments alike.
constexpr int kRepetitions = 15;

void BM_ValidateMillionPlain(benchmark::State& state) {
  const std::string& path = MillionPlainFile();
  if (path.empty() || !CatSucceeds(path)) {
    state.SkipWithError("cannot make or read the million-call file");
    return;
  }
  for (auto _ : state) {
    if (!ValidatesAsInspectDoes(path)) state.SkipWithError("the generated file is not valid");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_ValidateMillionPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_CatMillionPlain(benchmark::State& state) {
  const std::string& path = MillionPlainFile();
  if (path.empty() || !CatSucceeds(path)) {
    state.SkipWithError("cannot make or read the million-call file");
    return;
  }
  for (auto _ : state) {
    if (!CatSucceeds(path)) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_CatMillionPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_InspectFile(benchmark::State& state) {
  const std::string& path = FileWithRecordings();
  if (path.empty()) {
    state.SkipWithError("cannot make the file with recordings");
    return;
  }
  for (auto _ : state) {
    OpenedInput input = SystemFileSystem().OpenForReading(path);
    SummaryCollector summary;
    CallFileReader reader(*input.file);
    while (const CallFileEntry* entry = reader.Next()) summary.Add(*entry);
    if (reader.outcome().end != ReadEnd::kValid) state.SkipWithError("the generated file is not valid");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_InspectFile)->Unit(benchmark::kMillisecond);

void BM_ReadFileRaw(benchmark::State& state) {
  const std::string& path = FileWithRecordings();
  if (path.empty()) {
    state.SkipWithError("cannot make the file with recordings");
    return;
  }
  std::vector<std::uint8_t> buffer(std::size_t{64} * 1024);
  for (auto _ : state) {
    OpenedInput input = SystemFileSystem().OpenForReading(path);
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

// The report against the inspection alone, both as kolvento-inspect runs
// them (RunInspect on the real file system): `kolvento-inspect -q FILE`
// against `kolvento-inspect -q FILE --report page.html`, the page with its
// first 5 recordings. The page's size is a counter.
int InspectAs(std::vector<std::string_view> args) {
  const ParsedInspectOptions parsed = ParseInspectOptions(args);
  if (!parsed.options) return -1;
  return RunInspect(*parsed.options, SystemFileSystem());
}

void InspectOrReport(benchmark::State& state, const std::string& path, bool report) {
  if (path.empty() || !CatSucceeds(path)) {
    state.SkipWithError("cannot make or read the file");
    return;
  }
  const std::string page = (OutputDirectory() / "inspect" / "report.html").string();
  for (auto _ : state) {
    const int status = report ? InspectAs({"-q", path, "--report", page}) : InspectAs({"-q", path});
    if (status != kExitSuccess) state.SkipWithError("the inspection failed");
  }
  if (report) state.counters["page_MB"] = static_cast<double>(fs::file_size(page)) / 1e6;
}

void BM_InspectMillionPlain(benchmark::State& state) { InspectOrReport(state, MillionPlainFile(), false); }
void BM_ReportMillionPlain(benchmark::State& state) { InspectOrReport(state, MillionPlainFile(), true); }
void BM_InspectRecordings(benchmark::State& state) { InspectOrReport(state, FileWithRecordings(), false); }
void BM_ReportRecordings(benchmark::State& state) { InspectOrReport(state, FileWithRecordings(), true); }
BENCHMARK(BM_InspectMillionPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportMillionPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_InspectRecordings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportRecordings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kolvento::bench
