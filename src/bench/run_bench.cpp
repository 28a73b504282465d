// A 10000-call plain run on the real disk, against writing the same bytes in
// the same pattern (512-byte writes) and in one large write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/file_system.h"
#include "run/generation_run.h"

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kCalls = 10000;
constexpr std::size_t kRecordBytes = 512;

// Window services that do nothing: the run alone is measured.
class NoWindow final : public WindowServices {
 public:
  void SetProgressMaximum(int) override {}
  void SetProgressPosition(int position) override { position_ = position; }
  int ProgressPosition() const override { return position_; }
  void DisableWindow() override {}
  void EnableWindow() override {}
  void HandlePendingEvents() override {}
  void ShowMessage(std::string_view, std::string_view, MessageIcon) override {}

 private:
  int position_ = 0;
};

// Every benchmark writes into the same directory, beside the build.
const fs::path& OutputDirectory() {
  static const fs::path dir = [] {
    fs::path path = fs::current_path() / "bench-output";
    fs::create_directories(path);
    return path;
  }();
  return dir;
}

void WritePattern(benchmark::State& state, const std::vector<std::size_t>& sizes) {
  const std::string path = (OutputDirectory() / "pattern.bin").string();
  const std::vector<std::uint8_t> bytes(1 << 20, 0x55);
  std::size_t total = 0;
  for (auto _ : state) {
    CreatedFile created = PosixFileSystem().CreateExclusive(path);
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

void BM_PlainRun(benchmark::State& state) {
  NoWindow window;
  RunSettings settings;
  settings.count = kCalls;
  settings.seed = 1;
  settings.directory = OutputDirectory().string();
  for (auto _ : state) {
    if (GenerationRun(settings, window).result != RunResult::kCompleted) state.SkipWithError("run failed");
  }
  state.SetBytesProcessed(state.iterations() * kCalls * static_cast<std::int64_t>(kRecordBytes));
}
BENCHMARK(BM_PlainRun)->Unit(benchmark::kMillisecond);

void BM_Write512Pattern(benchmark::State& state) {
  WritePattern(state, std::vector<std::size_t>(kCalls, kRecordBytes));
}
BENCHMARK(BM_Write512Pattern)->Unit(benchmark::kMillisecond);

void BM_WriteOnce(benchmark::State& state) { WritePattern(state, {kCalls * kRecordBytes}); }
BENCHMARK(BM_WriteOnce)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvento::bench
