// Extracting the recordings of a 10000-call file with recordings to disk: the
// WAVs alone in A-law (the extraction before the labels), against the same
// with manifest.jsonl and alignment.ctm, and with the WAVs as 16-bit PCM. The
// ratios say what the labels and the decoding cost.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_output.h"
#include "callfile/call_file_reader.h"
#include "inspect/speech_label_files.h"
#include "inspect/wav_extraction.h"
#include "platform/file_system.h"
#include "platform/output_transaction.h"

namespace kolvento::bench {
namespace {

namespace fs = std::filesystem;

const fs::path& ExtractionDirectory() {
  static const fs::path dir = [] {
    fs::path path = fs::current_path() / "bench-output" / "extract";
    fs::create_directories(path);
    return path;
  }();
  return dir;
}

// The file every extraction reads, made once.
const std::string& CallFile() {
  static const std::string path =
      GeneratedCallFile(ExtractionDirectory() / "Rozmowy.XA6", OutputMode::kWithRecordings, 10000).string();
  return path;
}

void Extract(benchmark::State& state, WavEncoding encoding, bool labelled) {
  const std::string& path = CallFile();
  const std::string wav = (ExtractionDirectory() / "wav").string();
  EarlierOutput earlier{std::string(kManifestName), "audio_filepath", {std::string(kAlignmentName)}};
  for (const std::string_view name : kKaldiDataNames) earlier.other_names.emplace_back(name);
  std::uint64_t files = 0;
  for (auto _ : state) {
    // As the inspector does it: in a directory built beside wav, which takes
    // its place with the labels, or, unlabelled, is no corpus and goes.
    OpenedInput input = SystemFileSystem().OpenForReading(path);
    OutputTransaction outputs(SystemFileSystem());
    const TransactionDirectory directory = outputs.OpenDirectory(wav, earlier);
    if (!directory.directory) {
      state.SkipWithError(directory.status.message().c_str());
      return;
    }
    WavExtraction extraction(SystemFileSystem(), directory.directory->path(), encoding);
    SpeechLabelFiles labels(outputs, *directory.directory);
    if (labelled && !labels.Start().ok()) state.SkipWithError("the label files cannot be created");
    CallFileReader reader(*input.file);
    bool taken = true;
    while (const CallFileEntry* entry = reader.Next()) {
      taken = extraction.Add(*entry).ok() && (!labelled || labels.Add(*entry).ok());
      if (!taken) break;
    }
    if (!taken || reader.outcome().end != ReadEnd::kValid) state.SkipWithError("the extraction failed");
    if (labelled && (!labels.Finish().ok() || !outputs.Commit().ok())) {
      state.SkipWithError("the label files cannot be written");
    }
    files = extraction.files_written();
  }
  state.counters["recordings"] = static_cast<double>(files);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void BM_ExtractALawOnly(benchmark::State& state) { Extract(state, WavEncoding::kALaw, false); }
void BM_ExtractWithLabels(benchmark::State& state) { Extract(state, WavEncoding::kALaw, true); }
void BM_ExtractPcmWithLabels(benchmark::State& state) { Extract(state, WavEncoding::kPcm16, true); }
BENCHMARK(BM_ExtractALawOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExtractWithLabels)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExtractPcmWithLabels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kolvento::bench
