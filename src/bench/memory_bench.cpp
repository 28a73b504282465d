// Peak resident memory of the shipped commands, from getrusage of the child
// that ran them, at growing call counts: it must stay flat.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

fs::path BuildDirectory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Runs the command in `dir` with stdout and stderr discarded; returns the
// child's peak resident set in KiB, or -1 when it failed.
long PeakKibOf(const std::vector<std::string>& command, const fs::path& dir) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    (void)!::freopen("/dev/null", "w", stdout);
    (void)!::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void BM_PeakMemory(benchmark::State& state) {
  const std::string calls = std::to_string(state.range(0));
  const fs::path dir = fs::current_path() / "bench-output" / ("memory-" + calls);
  fs::create_directories(dir);
  const fs::path cli = BuildDirectory() / "kolvento-cli";
  const fs::path inspect = BuildDirectory() / "kolvento-inspect";
  long cli_kib = 0;
  long inspect_kib = 0;
  for (auto _ : state) {
    cli_kib = PeakKibOf({cli.string(), "--count", calls, "--recordings", "--seed", "1"}, dir);
    if (fs::exists(inspect)) inspect_kib = PeakKibOf({inspect.string(), "Rozmowy.XA6"}, dir);
  }
  if (cli_kib < 0 || inspect_kib < 0) state.SkipWithError("a command failed");
  state.counters["cli_peak_MiB"] = static_cast<double>(cli_kib) / 1024;
  state.counters["inspect_peak_MiB"] = static_cast<double>(inspect_kib) / 1024;
  fs::remove_all(dir);
}
BENCHMARK(BM_PeakMemory)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvento::bench
