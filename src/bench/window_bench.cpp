// What the window adds to a run: a 10000-call run with recordings started by
// the window's own click handler (events handled after every call, progress
// on the real progress bar) against the same run with no window at all.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>

#include <filesystem>

#include "bench/ratio_reporter.h"
#include "run/generation_run.h"
#include "ui/Unit1.h"

namespace kolvento::bench {
namespace {

constexpr int kCalls = 10000;

void BM_WindowRun(benchmark::State& state) {
  TForm1 window;
  window.SetMessageShower([](const QString&, const QString&, MessageIcon) {});
  window.findChild<QSpinBox*>(QStringLiteral("UpDown1"))->setValue(kCalls);
  window.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) window.Button1Click();
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond);

void BM_HeadlessRun(benchmark::State& state) {
  RunObserver unobserved;
  RunSettings settings;
  settings.count = kCalls;
  settings.mode = OutputMode::kWithRecordings;
  for (auto _ : state) GenerationRun(settings, unobserved);
}
BENCHMARK(BM_HeadlessRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvento::bench

int main(int argc, char** argv) {
  // The window writes into the working directory; so does the headless run here.
  std::filesystem::create_directories("bench-output/window");
  if (::chdir("bench-output/window") != 0) return 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kolvento::bench::RatioReporter reporter(
      std::vector<kolvento::bench::RatioReporter::Pair>{{"BM_WindowRun", "BM_HeadlessRun"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
