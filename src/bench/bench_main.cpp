/*
 * Runs the benchmarks linked into this program and hands their results to a reporter that knows
 * which benchmarks to set against each other. The command line is rebuilt with one extra flag
 * first, then parsed by the library, and only then do the benchmarks run.
 */
#include "bench/ratio_reporter.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Repetitions of different benchmarks run shuffled, so that the two sides
  // of a ratio measured over several repetitions share the machine's quiet
  // and busy moments. A flag given on the command line comes later and wins.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  // The slot after the program name keeps the flag ahead of the user's own; with argc 0 it goes to
  // the front. The vector points into interleave's buffer, so that string must outlive parsing.
  args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave.data());
  // Counted before the terminating null is added: two arguments give argc 3 and a vector of four.
  int arg_count = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  argc = arg_count;
  // Initialize removes the flags it recognizes, so whatever remains beyond the program name is an
  // error and ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Benchmarks are named by string, so the compiler will not notice when one is renamed.
  kolvento::bench::RatioReporter reporter(
      {
          {"BM_SynthesizeCall", "BM_DrawsOnly"},
          {"BM_PlainRun", "BM_Write512Pattern"},
          {"BM_PlainRun", "BM_WriteSequential"},
          {"BM_RecordingsRun", "BM_RecordingsWritePattern"},
          {"BM_RecordingsRun", "BM_RecordingsWriteSequential"},
          {"BM_InspectFile", "BM_ReadFileRaw"},
          {"BM_ValidateMillionPlain", "BM_CatMillionPlain"},
          {"BM_ReportMillionPlain", "BM_InspectMillionPlain"},
          {"BM_ReportRecordings", "BM_InspectRecordings"},
          {"BM_ExtractWithLabels", "BM_ExtractALawOnly"},
          {"BM_ExtractPcmWithLabels", "BM_ExtractALawOnly"},
          {"BM_WholeRunOneProcess", "BM_TwoPartsSideBySide"},
          {"BM_ScenarioWholeRunOneProcess", "BM_ScenarioTwoPartsSideBySide"},
          {"BM_ReplaceExistingPlain", "BM_TruncateExistingPlain"},
          {"BM_ReplaceExistingRecordings", "BM_TruncateExistingRecordings"},
          {"BM_DamageOneCopy", "BM_CpOneCopy"},
          {"BM_DamageOneCopyDrawnEntry", "BM_CpOneCopy"},
          {"BM_DamageOneCopyFromSeed", "BM_CpOneCopy"},
          {"BM_DamageCorpus", "BM_CpPerCorpusFile"},
          {"BM_ScenarioOfficeWeek", "BM_DefaultMillionToDevNull"},
      },
      {
          {"BM_MillionPlainCallsToFile", {"BM_MillionPlainCallsSynthesisOnly", "BM_MillionPlainCallsWriteSequential"}},
          {"BM_MillionPlainCallsToDevNull", {"BM_MillionPlainCallsSynthesisOnly"}},
      });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
