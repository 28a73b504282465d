// Peak resident memory of the shipped commands at growing call counts: it
// must stay flat.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

fs::path BuildDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Runs the command in `dir` with stdout and stderr discarded; returns its
// peak resident set in KiB, or -1 when it failed. GNU time measures it: the
// peak survives fork and exec, so a child of this process would start from
// this process's own size, while time's child starts from time's.
long PeakKibOf(const std::vector<std::string>& command, const fs::path& dir) {
  const fs::path report = dir / "peak-kib.txt";
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report.string()};
  timed.insert(timed.end(), command.begin(), command.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.reserve(timed.size() + 1);
  for (const auto& arg : timed) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  long kib = -1;
  std::ifstream(report) >> kib;
  return kib;
}

void BM_PeakMemory(benchmark::State& state) {
  const std::string calls = std::to_string(state.range(0));
  const fs::path dir = fs::current_path() / "bench-output" / ("memory-" + calls);
  fs::create_directories(dir);
  const fs::path cli = BuildDirectory() / "kolvento-cli";
  const fs::path inspect = BuildDirectory() / "kolvento-inspect";
  const fs::path damage = BuildDirectory() / "kolvento-damage";
  long cli_kib = 0;
  long inspect_kib = 0;
  long extract_kib = 0;  // the WAVs with their labels
  long pcm_kib = 0;      // the same as PCM
  long report_kib = 0;   // the report page, with 5 recordings
  long damage_kib = 0;
  for (auto _ : state) {
    cli_kib = PeakKibOf({cli.string(), "--count", calls, "--recordings", "--seed", "1"}, dir);
    if (fs::exists(inspect)) {
      inspect_kib = PeakKibOf({inspect.string(), "Rozmowy.XA6"}, dir);
      extract_kib = PeakKibOf({inspect.string(), "--extract-wav", "wav", "Rozmowy.XA6"}, dir);
      pcm_kib = PeakKibOf({inspect.string(), "--extract-wav", "pcm", "--pcm", "Rozmowy.XA6"}, dir);
      report_kib = PeakKibOf({inspect.string(), "--report", "report.html", "Rozmowy.XA6"}, dir);
    }
    if (fs::exists(damage)) {
      damage_kib =
          PeakKibOf({damage.string(), "--from", "Rozmowy.XA6", "--rule", "recording-samples", "-o", "d.XA6"}, dir);
    }
  }
  if (cli_kib < 0 || inspect_kib < 0 || extract_kib < 0 || pcm_kib < 0 || report_kib < 0 || damage_kib < 0)
    state.SkipWithError("a command failed");
  state.counters["cli_peak_MiB"] = static_cast<double>(cli_kib) / 1024;
  state.counters["inspect_peak_MiB"] = static_cast<double>(inspect_kib) / 1024;
  state.counters["extract_peak_MiB"] = static_cast<double>(extract_kib) / 1024;
  state.counters["extract_pcm_peak_MiB"] = static_cast<double>(pcm_kib) / 1024;
  state.counters["report_peak_MiB"] = static_cast<double>(report_kib) / 1024;
  state.counters["damage_peak_MiB"] = static_cast<double>(damage_kib) / 1024;
  fs::remove_all(dir);
}
BENCHMARK(BM_PeakMemory)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The terminal front end far past the window's counts, with recordings,
// through standard output to /dev/null (a million calls are some 33 GB).
void BM_PeakMemoryToStandardOutput(benchmark::State& state) {
  const std::string calls = std::to_string(state.range(0));
  const fs::path cli = BuildDirectory() / "kolvento-cli";
  long cli_kib = 0;
  for (auto _ : state) {
    cli_kib = PeakKibOf({cli.string(), "--count", calls, "--recordings", "--seed", "1", "-o", "-"}, fs::current_path());
  }
  if (cli_kib < 0) state.SkipWithError("kolvento-cli failed");
  state.counters["cli_peak_MiB"] = static_cast<double>(cli_kib) / 1024;
}
BENCHMARK(BM_PeakMemoryToStandardOutput)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// kolvento-inspect --report on a plain file of range(0) calls: the page holds
// aggregates only, and how numbers recur is counted in bounded memory (a
// million calls are about a million distinct numbers).
void BM_PeakMemoryReportPlain(benchmark::State& state) {
  const std::string calls = std::to_string(state.range(0));
  const fs::path dir = fs::current_path() / "bench-output" / ("memory-report-" + calls);
  fs::create_directories(dir);
  const fs::path cli = BuildDirectory() / "kolvento-cli";
  const fs::path inspect = BuildDirectory() / "kolvento-inspect";
  long report_kib = 0;
  for (auto _ : state) {
    if (PeakKibOf({cli.string(), "--count", calls, "--seed", "1", "-q", "-o", "plain.XR6"}, dir) < 0) {
      report_kib = -1;
      break;
    }
    report_kib = PeakKibOf({inspect.string(), "-q", "--report", "report.html", "plain.XR6"}, dir);
  }
  if (report_kib < 0) state.SkipWithError("a command failed");
  state.counters["report_peak_MiB"] = static_cast<double>(report_kib) / 1024;
  state.counters["page_MB"] = report_kib < 0 ? 0 : static_cast<double>(fs::file_size(dir / "report.html")) / 1e6;
  fs::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryReportPlain)->Arg(10000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// An office's four weeks in chronological order with 1 % duplicates, and a
// population of a million numbers called by Zipf's law: the population is
// held whole for the run, nothing else grows with the count. With
// population 0 the same scenario draws a fresh number for every call, which
// is what the population costs over.
std::string OfficeScenario(std::int64_t population) {
  return "duplicates = 0.01\n"
         "[time]\n"
         "from = 2024-03-04\n"
         "to = 2024-03-31\n"
         "step = \"second\"\n"
         "hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]\n"
         "weekdays = [10,10,10,10,10,2,1]\n"
         "order = \"chronological\"\n"
         "[numbers]\n"
         "patterns = [{ pattern = \"#########\", weight = 9 }, { pattern = \"0048#########\", weight = 1 }]\n"
         "population = " +
         std::to_string(population) +
         "\n"
         "popularity = \"zipf\"\n";
}

// kolvento-cli under that scenario to /dev/null, for a population of
// range(0) numbers and range(1) calls: the peak must not grow with the calls.
void BM_PeakMemoryScenario(benchmark::State& state) {
  const std::string population = std::to_string(state.range(0));
  const std::string calls = std::to_string(state.range(1));
  const fs::path dir = fs::current_path() / "bench-output" / ("memory-scenario-" + population + "-" + calls);
  fs::create_directories(dir);
  std::ofstream(dir / "office.toml") << OfficeScenario(state.range(0));
  const fs::path cli = BuildDirectory() / "kolvento-cli";
  long cli_kib = 0;
  for (auto _ : state) {
    cli_kib = PeakKibOf(
        {cli.string(), "--scenario", "office.toml", "--count", calls, "--seed", "1", "-o", "/dev/null", "-q"}, dir);
  }
  if (cli_kib < 0) state.SkipWithError("kolvento-cli failed");
  state.counters["cli_peak_MiB"] = static_cast<double>(cli_kib) / 1024;
  fs::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryScenario)
    ->Args({0, 100000})
    ->Args({0, 10000000})
    ->Args({1000000, 100000})
    ->Args({1000000, 1000000})
    ->Args({1000000, 10000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// kolvento-inspect on 3,000,000 calls of that scenario with its population
// of a million: the check of every number against the seed's population,
// the same without the seed (no more distinct numbers than the population),
// and the report's page with the seed, which must stay under 64 MB.
void BM_PeakMemoryInspectPopulation(benchmark::State& state) {
  const fs::path dir = fs::current_path() / "bench-output" / "memory-inspect-population";
  fs::create_directories(dir);
  std::ofstream(dir / "office.toml") << OfficeScenario(1000000);
  const fs::path cli = BuildDirectory() / "kolvento-cli";
  const fs::path inspect = BuildDirectory() / "kolvento-inspect";
  const std::vector<std::string> judged = {inspect.string(), "-q", "--scenario", "office.toml"};
  const auto with = [&judged](std::vector<std::string> more) {
    more.insert(more.begin(), judged.begin(), judged.end());
    more.emplace_back("office.XR6");
    return more;
  };
  long seed_kib = 0;
  long unseeded_kib = 0;
  long report_kib = 0;
  for (auto _ : state) {
    if (PeakKibOf(
            {cli.string(), "--scenario", "office.toml", "--count", "3000000", "--seed", "1", "-q", "-o", "office.XR6"},
            dir) < 0) {
      seed_kib = -1;
      break;
    }
    seed_kib = PeakKibOf(with({"--seed", "1"}), dir);
    unseeded_kib = PeakKibOf(with({}), dir);
    report_kib = PeakKibOf(with({"--seed", "1", "--report", "report.html"}), dir);
  }
  if (seed_kib < 0 || unseeded_kib < 0 || report_kib < 0) state.SkipWithError("a command failed");
  state.counters["inspect_seed_peak_MiB"] = static_cast<double>(seed_kib) / 1024;
  state.counters["inspect_unseeded_peak_MiB"] = static_cast<double>(unseeded_kib) / 1024;
  state.counters["report_seed_peak_MiB"] = static_cast<double>(report_kib) / 1024;
  fs::remove_all(dir);
}
BENCHMARK(BM_PeakMemoryInspectPopulation)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvento::bench
