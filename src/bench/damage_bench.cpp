// kolvento-damage against cp: one damaged copy of a 10000-call file with
// recordings (about 320 MB) against copying it, and a whole corpus against
// copying the source once per corpus file. Both sides run as processes, so
// each pays its start-up and its writes alike.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_output.h"

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

fs::path BuildDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The file a run of `count` calls with recordings writes, made once.
fs::path SourceOf(int count) {
  const fs::path dir = fs::current_path() / "bench-output" / ("damage-" + std::to_string(count));
  return GeneratedCallFile(dir / "Rozmowy.XA6", OutputMode::kWithRecordings, count);
}

// Runs a command with its output discarded; true when it exits 0.
bool Succeeds(const std::vector<std::string>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr int kLargeCount = 10000;
constexpr int kCorpusCount = 1000;
constexpr int kCorpusFiles = 29;  // of a file with recordings

void BM_DamageOneCopy(benchmark::State& state) {
  const fs::path source = SourceOf(kLargeCount);
  const fs::path copy = source.parent_path() / "damaged.XA6";
  const std::string damage = (BuildDirectory() / "kolvento-damage").string();
  for (auto _ : state) {
    if (!Succeeds({damage, "--from", source.string(), "--rule", "recording-samples", "--entry", "4000", "-o",
                   copy.string()})) {
      state.SkipWithError("kolvento-damage failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(source)));
}
BENCHMARK(BM_DamageOneCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Without --entry: a first pass counts the entries to draw one from.
void BM_DamageOneCopyDrawnEntry(benchmark::State& state) {
  const fs::path source = SourceOf(kLargeCount);
  const fs::path copy = source.parent_path() / "damaged.XA6";
  const std::string damage = (BuildDirectory() / "kolvento-damage").string();
  for (auto _ : state) {
    if (!Succeeds({damage, "--from", source.string(), "--rule", "recording-samples", "-o", copy.string()})) {
      state.SkipWithError("kolvento-damage failed");
    }
  }
}
BENCHMARK(BM_DamageOneCopyDrawnEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// The source made by the run itself instead of read from a file.
void BM_DamageOneCopyFromSeed(benchmark::State& state) {
  const fs::path copy = SourceOf(kLargeCount).parent_path() / "damaged.XA6";
  const std::string damage = (BuildDirectory() / "kolvento-damage").string();
  for (auto _ : state) {
    if (!Succeeds({damage, "--seed", "1", "--count", std::to_string(kLargeCount), "--recordings", "--rule",
                   "recording-samples", "--entry", "4000", "-o", copy.string()})) {
      state.SkipWithError("kolvento-damage failed");
    }
  }
}
BENCHMARK(BM_DamageOneCopyFromSeed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpOneCopy(benchmark::State& state) {
  const fs::path source = SourceOf(kLargeCount);
  const fs::path copy = source.parent_path() / "copy.XA6";
  for (auto _ : state) {
    if (!Succeeds({"cp", source.string(), copy.string()})) state.SkipWithError("cp failed");
  }
}
BENCHMARK(BM_CpOneCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DamageCorpus(benchmark::State& state) {
  const fs::path source = SourceOf(kCorpusCount);
  const fs::path corpus = source.parent_path() / "corpus";
  const std::string damage = (BuildDirectory() / "kolvento-damage").string();
  for (auto _ : state) {
    if (!Succeeds({damage, "--from", source.string(), "--all", corpus.string()})) {
      state.SkipWithError("kolvento-damage failed");
    }
  }
}
BENCHMARK(BM_DamageCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpPerCorpusFile(benchmark::State& state) {
  const fs::path source = SourceOf(kCorpusCount);
  const fs::path copies = source.parent_path() / "copies";
  fs::create_directories(copies);
  for (auto _ : state) {
    for (int i = 0; i < kCorpusFiles; ++i) {
      if (!Succeeds({"cp", source.string(), (copies / std::to_string(i)).string()})) state.SkipWithError("cp failed");
    }
  }
}
BENCHMARK(BM_CpPerCorpusFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvento::bench
