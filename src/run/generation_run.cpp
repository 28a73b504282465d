/*
 * Carries one run from its settings to a published or discarded output. Run picks the path and
 * call range, opens the outputs, makes the calls, adds the provenance text and hands the result to
 * Finish, which commits or discards. The public entry points differ in who owns the transaction
 * and where the random numbers come from. EstimatedFileSize stands apart: it generates calls
 * without opening an output. Progress and requests to stop pass through the observer.
 */
#include "run/generation_run.h"

#include <algorithm>

#include "callfile/record_layout.h"
#include "platform/monotonic_clock.h"
#include "platform/output_transaction.h"
#include "platform/path_names.h"
#include "provenance/provenance.h"
#include "synthesis/call_blocks.h"
#include "synthesis/call_synthesis.h"
#include "synthesis/generated_calls.h"

namespace kolvento {
namespace {

constexpr const char* kStandardOutputName = "(stdout)";

// A failed write or close; a stop can cut either short, and that is a stop.
RunResult Failed(Status status, RunObserver& observer, RunOutcome& outcome) {
  // A stop takes precedence over the error, so outcome.detail is left unset in that case.
  if (observer.StopRequested() || status.stopped()) return RunResult::kStopped;
  outcome.detail = std::move(status);
  return RunResult::kWriteFailed;
}

// Every call into `file`, which is left open for the commit.
RunResult WriteEntries(GeneratedCalls& calls, OutputFile& file, RunObserver& observer, RunOutcome& outcome) {
  // Stopped before the first call: nothing is written.
  if (observer.StopRequested()) return RunResult::kStopped;
  // An empty optional ends the loop, while an empty span is a call without bytes, which still
  // counts as generated.
  while (const std::optional<std::span<const std::uint8_t>> entry = calls.NextEntry()) {
    // A call the file leaves out (kinds 2 and 3 with recordings) writes nothing.
    if (!entry->empty()) {
      if (Status written = file.Write(*entry); !written.ok()) return Failed(std::move(written), observer, outcome);
    }
    ++outcome.calls_generated;
    observer.CallMade(outcome.calls_generated);
    // This also runs after the last call, so a stop that arrives then discards a file whose calls
    // were all written.
    if (observer.StopRequested()) return RunResult::kStopped;
  }
  return RunResult::kCompleted;
}

// Takes the seed separately because settings.seed may be empty when the clock supplied it.
provenance::Provenance ProvenanceOf(const RunSettings& settings, std::uint32_t seed) {
  provenance::Provenance made{.version = std::string(provenance::BuildVersion()),
                              .seed = seed,
                              .count = settings.count,
                              .part = settings.part,
                              .mode = settings.mode,
                              .scenario = std::nullopt};
  if (settings.scenario) made.scenario = provenance::ScenarioSource{settings.scenario_sha256, settings.scenario_text};
  return made;
}

// Publishes the file, and its provenance after it, so that a provenance
// never names a file that was not made; whatever did not end complete is
// discarded.
RunResult Finish(RunResult written, OutputTransaction& outputs, RunObserver& observer, RunOutcome& outcome) {
  if (written != RunResult::kCompleted) {
    outputs.Discard();
    return written;
  }
  CommitResult committed = outputs.Commit();
  if (committed.ok()) return RunResult::kCompleted;
  // A stop can interrupt the commit too, and Failed tells that apart from an error.
  return Failed(std::move(committed.status), observer, outcome);
}

// The steps of a run in their fixed order. `given` replaces the random source
// that is otherwise seeded once the output is open.
RunOutcome Run(const RunSettings& settings, RunObserver& observer, OutputTransaction& outputs, RandomSource* given) {
  RunOutcome outcome;
  // Standard output wins over an explicit path, and an explicit path wins over the directory with
  // the mode's default file name.
  if (settings.to_standard_output) {
    outcome.path = kStandardOutputName;
  } else if (!settings.output_path.empty()) {
    outcome.path = settings.output_path;
  } else {
    outcome.path = PathInDirectory(settings.directory, OutputFileName(settings.mode));
  }
  const CallRange range = settings.part ? CallsOfPart(settings.count, *settings.part) : CallRange{0, settings.count};

  // The transaction gets "-" for standard output, while outcome.path keeps the readable name.
  TransactionFile created = outputs.Open(settings.to_standard_output ? "-" : outcome.path, OutputContent::kBinary);
  TransactionFile provenance;
  // Both outputs are opened before a call is made, so a bad provenance path costs no generation
  // time. Its failure is copied into `created`, so that the one branch below handles either file.
  if (created.file && !settings.provenance_path.empty()) {
    provenance = outputs.Open(settings.provenance_path, OutputContent::kText);
    if (!provenance.file) {
      created.file = nullptr;
      created.status = provenance.status;
      created.refused = provenance.refused;
    }
  }
  if (!created.file) {
    outputs.Discard();
    outcome.result = RunResult::kCreateFailed;
    outcome.refused = created.refused;
    outcome.detail = created.status;
    return outcome;
  }
  outcome.written_directly = !created.replaces;

  std::optional<GeneratedCalls> calls;
  // Without a given source, the seed comes from the settings or else the clock, and is stored in
  // the outcome so the run can be repeated. A given source has no known seed, so the observer is
  // told nullopt, and it receives just the number of calls, without their position or a scenario.
  if (given == nullptr) {
    outcome.seed = settings.seed.value_or(ClockSeed());
    // Told before a scenario's population is drawn, which can take a while.
    observer.Started(outcome.seed, range.size());
    if (settings.scenario) {
      calls.emplace(outcome.seed, settings.mode, range, settings.count, *settings.scenario);
    } else {
      calls.emplace(outcome.seed, settings.mode, range);
    }
  } else {
    calls.emplace(*given, settings.mode, range.size());
    observer.Started(std::nullopt, range.size());
  }
  RunResult written = WriteEntries(*calls, *created.file, observer, outcome);
  // Written after the calls, and just for a complete run. If this write fails, `written` changes
  // and Finish discards the calls as well.
  if (written == RunResult::kCompleted && provenance.file != nullptr) {
    const std::string text = provenance::ProvenanceText(ProvenanceOf(settings, outcome.seed));
    if (Status status =
            provenance.file->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        !status.ok()) {
      written = Failed(std::move(status), observer, outcome);
    }
  }
  outcome.result = Finish(written, outputs, observer, outcome);
  return outcome;
}

}  // namespace

std::uint64_t EstimatedFileSize(const RunSettings& settings) {
  const CallRange range = settings.part ? CallsOfPart(settings.count, *settings.part) : CallRange{0, settings.count};
  // Plain records have one fixed size, so this is exact. The cast comes before the multiplication
  // because 1000000000 calls of 512 bytes make 512000000000, far beyond 32 bits.
  if (settings.mode == OutputMode::kPlain) return static_cast<std::uint64_t>(range.size()) * layout::kRecordSize;
  // Samples from the start of the run's own range, at most kSizeSampleCalls calls. A range no
  // longer than that is measured in full.
  const CallRange sample{range.first, range.first + std::min(range.size(), kSizeSampleCalls)};
  // Without a seed the estimate uses 0, so repeated estimates agree, although the run itself will
  // take a clock seed.
  const std::uint32_t seed = settings.seed.value_or(0);
  std::optional<GeneratedCalls> calls;
  if (settings.scenario) {
    // The scenario gets the full count, as in a real run, not the size of the sample.
    calls.emplace(seed, settings.mode, sample, settings.count, *settings.scenario);
  } else {
    calls.emplace(seed, settings.mode, sample);
  }
  std::uint64_t bytes = 0;
  while (const std::optional<std::span<const std::uint8_t>> entry = calls->NextEntry()) bytes += entry->size();
  // An empty range would otherwise divide by zero below.
  if (sample.size() == 0) return 0;
  // Scales the sample up to the range: 5000000 bytes from 1000 sampled calls give 50000000 for
  // 10000 calls. A fraction of a byte is dropped.
  return static_cast<std::uint64_t>(static_cast<double>(bytes) * static_cast<double>(range.size()) /
                                    static_cast<double>(sample.size()));
}

RunOutcome GenerationRun(const RunSettings& settings, RunObserver& observer, OutputTransaction& outputs) {
  return Run(settings, observer, outputs, nullptr);
}

RunOutcome GenerationRun(const RunSettings& settings, RunObserver& observer, FileSystem& file_system) {
  // This transaction lives for just this call; the overload above leaves its lifetime to the
  // caller.
  OutputTransaction outputs(file_system);
  return Run(settings, observer, outputs, nullptr);
}

RunOutcome GenerationRunWithSource(const RunSettings& settings, RunObserver& observer, FileSystem& file_system,
                                   RandomSource& random) {
  OutputTransaction outputs(file_system);
  return Run(settings, observer, outputs, &random);
}

}  // namespace kolvento
