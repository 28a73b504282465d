// The terminal front end's long runs: a million plain calls to a file and to
// /dev/null through standard output, against their two unavoidable parts
// (drawing the calls, one sequential write of the same bytes); write system
// calls per MiB; and two parts side by side against the whole run, also
// under a scenario.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_output.h"
#include "platform/file_system.h"
#include "platform/replacement.h"
#include "run/generation_run.h"
#include "synthesis/call_blocks.h"

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kMillion = 1'000'000;
constexpr std::int64_t kRecordBytes = 512;
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Write system calls this process has made so far (the kernel's own count).
long WriteSyscalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

RunSettings MillionPlainCalls() {
  RunSettings settings;
  settings.count = kMillion;
  settings.seed = 1;
  settings.directory = OutputDirectory().string();
  return settings;
}

// Calls and bytes per second, and write system calls per MiB written.
void Report(benchmark::State& state, std::int64_t calls, std::int64_t bytes, long syscalls) {
  state.SetItemsProcessed(state.iterations() * calls);
  state.SetBytesProcessed(state.iterations() * bytes);
  if (syscalls >= 0 && bytes > 0) {
    state.counters["writes_per_MiB"] =
        static_cast<double>(syscalls) / static_cast<double>(state.iterations()) / (static_cast<double>(bytes) / kMiB);
  }
}

void BM_MillionPlainCallsToFile(benchmark::State& state) {
  RunObserver unobserved;
  const RunSettings settings = MillionPlainCalls();
  const long before = WriteSyscalls();
  for (auto _ : state) {
    if (GenerationRun(settings, unobserved).result != RunResult::kCompleted) state.SkipWithError("run failed");
  }
  Report(state, kMillion, kMillion * kRecordBytes, WriteSyscalls() - before);
}
BENCHMARK(BM_MillionPlainCallsToFile)->Unit(benchmark::kMillisecond);

void BM_MillionPlainCallsToDevNull(benchmark::State& state) {
  RunObserver unobserved;
  RunSettings settings = MillionPlainCalls();
  settings.output_path = "/dev/null";  // a character device, written as it is
  const long before = WriteSyscalls();
  for (auto _ : state) {
    if (GenerationRun(settings, unobserved).result != RunResult::kCompleted) state.SkipWithError("run failed");
  }
  Report(state, kMillion, kMillion * kRecordBytes, WriteSyscalls() - before);
}
BENCHMARK(BM_MillionPlainCallsToDevNull)->Unit(benchmark::kMillisecond);

// Drawing the calls, which no run can skip.
void BM_MillionPlainCallsSynthesisOnly(benchmark::State& state) {
  CallRecord record;
  for (auto _ : state) {
    CallSequence calls(1, 0);
    for (int i = 0; i < kMillion; ++i) {
      calls.Next(record);
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMillion);
}
BENCHMARK(BM_MillionPlainCallsSynthesisOnly)->Unit(benchmark::kMillisecond);

// The same 512 MB, written in 1 MiB pieces through the real file seam.
void BM_MillionPlainCallsWriteSequential(benchmark::State& state) {
  const std::string path = (OutputDirectory() / "sequential.bin").string();
  const std::vector<std::uint8_t> piece(kMiB, 0x55);
  const std::int64_t total = kMillion * kRecordBytes;
  const long before = WriteSyscalls();
  for (auto _ : state) {
    CreatedFile created = CreateReplacement(SystemFileSystem(), path);
    if (!created.file) {
      state.SkipWithError(created.status.message().c_str());
      return;
    }
    for (std::int64_t left = total; left > 0;) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, kMiB));
      if (!created.file->Write(std::span(piece.data(), size)).ok()) state.SkipWithError("write failed");
      left -= static_cast<std::int64_t>(size);
    }
    if (!created.file->Close().ok()) state.SkipWithError("close failed");
  }
  Report(state, kMillion, total, WriteSyscalls() - before);
}
BENCHMARK(BM_MillionPlainCallsWriteSequential)->Unit(benchmark::kMillisecond);

// Write system calls per MiB of a 10000-call run in each mode.
void BM_WriteSyscallsPerMiB(benchmark::State& state) {
  RunObserver unobserved;
  RunSettings settings;
  settings.count = 10000;
  settings.seed = 1;
  settings.directory = OutputDirectory().string();
  settings.mode = state.range(0) == 0 ? OutputMode::kPlain : OutputMode::kWithRecordings;
  const fs::path file = OutputDirectory() / OutputFileName(settings.mode);
  long syscalls = 0;
  for (auto _ : state) {
    const long before = WriteSyscalls();
    if (GenerationRun(settings, unobserved).result != RunResult::kCompleted) state.SkipWithError("run failed");
    syscalls += WriteSyscalls() - before;
  }
  Report(state, settings.count, static_cast<std::int64_t>(fs::file_size(file)), syscalls);
  state.SetLabel(settings.mode == OutputMode::kPlain ? "plain" : "with recordings");
}
BENCHMARK(BM_WriteSyscallsPerMiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Starts kolvento-cli with `args` and standard output and error on /dev/null.
pid_t StartCli(const std::vector<std::string>& args) {
  const std::string cli = (fs::read_symlink("/proc/self/exe").parent_path() / "kolvento-cli").string();
  std::vector<char*> argv{const_cast<char*>(cli.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

bool Succeeded(pid_t child) {
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 4,000,000 plain calls to /dev/null, as one process or as two parts side by
// side; the speed-up is the ratio of the two.
const std::vector<std::string> kPartsRun = {"-q", "--seed", "1", "--count", "4000000", "-o", "-"};

// The run `run` of 4,000,000 calls as one process.
void TimeWholeRun(benchmark::State& state, const std::vector<std::string>& run) {
  for (auto _ : state) {
    if (!Succeeded(StartCli(run))) state.SkipWithError("kolvento-cli failed");
  }
  state.SetItemsProcessed(state.iterations() * 4'000'000);
}

// The same run as its two parts, side by side.
void TimeTwoParts(benchmark::State& state, const std::vector<std::string>& run) {
  std::vector<std::string> first = run;
  std::vector<std::string> second = run;
  first.insert(first.end(), {"--part", "1/2"});
  second.insert(second.end(), {"--part", "2/2"});
  for (auto _ : state) {
    const pid_t a = StartCli(first);
    const pid_t b = StartCli(second);
    const bool ok_a = Succeeded(a);
    const bool ok_b = Succeeded(b);
    if (!ok_a || !ok_b) state.SkipWithError("kolvento-cli failed");
  }
  state.SetItemsProcessed(state.iterations() * 4'000'000);
}

void BM_WholeRunOneProcess(benchmark::State& state) { TimeWholeRun(state, kPartsRun); }
BENCHMARK(BM_WholeRunOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoPartsSideBySide(benchmark::State& state) { TimeTwoParts(state, kPartsRun); }
BENCHMARK(BM_TwoPartsSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same under a scenario: an office's four weeks in chronological order,
// a population of 100,000 numbers by Zipf's law, 1 % duplicates. Each part
// draws the whole population before its first call, as the whole run does.
constexpr const char* kOfficeScenario = R"(duplicates = 0.01
[time]
from = 2024-03-04
to = 2024-03-31
step = "second"
hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]
weekdays = [10,10,10,10,10,2,1]
order = "chronological"
[numbers]
patterns = [ { pattern = "48#########", weight = 90 }, { pattern = "0048#########", weight = 10 } ]
population = 100000
popularity = "zipf"
zipf_exponent = 1.1
)";

std::vector<std::string> ScenarioPartsRun() {
  static const std::string path = [] {
    std::string file = (fs::temp_directory_path() / "kolvento-bench-office.toml").string();
    std::ofstream(file) << kOfficeScenario;
    return file;
  }();
  std::vector<std::string> args = kPartsRun;
  args.insert(args.end(), {"--scenario", path});
  return args;
}

void BM_ScenarioWholeRunOneProcess(benchmark::State& state) { TimeWholeRun(state, ScenarioPartsRun()); }
BENCHMARK(BM_ScenarioWholeRunOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScenarioTwoPartsSideBySide(benchmark::State& state) { TimeTwoParts(state, ScenarioPartsRun()); }
BENCHMARK(BM_ScenarioTwoPartsSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvento::bench
