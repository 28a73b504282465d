#include "bench/ratio_reporter.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kolvento::bench::RatioReporter reporter(
      {
          {"BM_SynthesizeCall", "BM_DrawsOnly"},
          {"BM_PlainRun", "BM_Write512Pattern"},
          {"BM_PlainRun", "BM_WriteSequential"},
          {"BM_RecordingsRun", "BM_RecordingsWritePattern"},
          {"BM_RecordingsRun", "BM_RecordingsWriteSequential"},
          {"BM_InspectFile", "BM_ReadFileRaw"},
          {"BM_ExtractWithLabels", "BM_ExtractALawOnly"},
          {"BM_ExtractPcmWithLabels", "BM_ExtractALawOnly"},
          {"BM_WholeRunOneProcess", "BM_TwoPartsSideBySide"},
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
