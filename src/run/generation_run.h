#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "callfile/output_mode.h"
#include "platform/file_system.h"
#include "platform/output_transaction.h"
#include "platform/status.h"
#include "run/run_observer.h"
#include "scenario/scenario.h"
#include "synthesis/generated_calls.h"
#include "synthesis/random_source.h"
#include "synthesis/run_part.h"

namespace kolvento {

// The counts of calls a run takes, the same in every terminal tool (the
// count of kolvento-cli and of kolvento-damage's generated source); the
// window offers the first kMaxWindowCount of them.
inline constexpr int kMinCount = 1;
inline constexpr int kMaxCount = 1'000'000'000;
inline constexpr int kMaxWindowCount = 10'000;

struct RunSettings {
  int count = 100;  // at least kMinCount; the front end guarantees its own range
  OutputMode mode = OutputMode::kPlain;
  std::string directory = ".";        // where the file is created under the mode's name
  std::optional<std::uint32_t> seed;  // from the clock when absent
  std::string output_path;            // the file's name instead of the mode's, when not empty
  bool to_standard_output = false;    // the file goes to descriptor 1 as it is made
  std::optional<RunPart> part;        // only this part of the run's calls
  // What the calls hold, when not the default generator's calls. Its count,
  // seed and recordings are the front end's to settle: the run reads the
  // fields above.
  std::optional<scenario::Scenario> scenario;
  std::string scenario_sha256;  // of the scenario's file, for the front end to tell beside the seed
  std::string scenario_text;    // the scenario's file, whole, for the provenance
  // Where the run's provenance (provenance/provenance.h) goes, when not
  // empty: one more output, published with the file and only with it.
  std::string provenance_path;
};

enum class RunResult {
  kCompleted,     // the file is whole and closed
  kCreateFailed,  // nothing was written
  kWriteFailed,   // the incomplete file was removed; the name holds what it held before
  kStopped,       // the front end asked to stop; as for kWriteFailed, or, written directly, cut short
};

// How a run ended, as values; each front end words it in its own language.
struct RunOutcome {
  RunResult result = RunResult::kCompleted;
  std::uint32_t seed = 0;        // the seed the calls were drawn with
  int calls_generated = 0;       // calls synthesised and handed to the writer
  std::string path;              // the file the run created, or tried to; "(stdout)"
  Status detail = Status::Ok();  // why the file could not be created or written
  bool refused = false;          // kCreateFailed for a name that is not to be written at all (a usage error)
  // The output takes the calls as they are made (standard output, a pipe, a
  // FIFO, a device such as /dev/null) rather than a new file that replaces
  // the name: what a failed or stopped run wrote there stays there.
  bool written_directly = false;
};

// The bytes the file of a run of `settings` will hold: exact without
// recordings (a record per call) and for up to kSizeSampleCalls calls with
// recordings; beyond, whose recordings' lengths vary with their numbers, the
// first kSizeSampleCalls calls' bytes scaled to the count. Drawn with the
// settings' seed, or with seed 0 when the clock is to give it.
inline constexpr std::int64_t kSizeSampleCalls = 2000;
std::uint64_t EstimatedFileSize(const RunSettings& settings);

// One file of random calls: opens the output settings name (the mode's file
// in settings.directory, settings.output_path or standard output) in
// `outputs`, writes settings.count random calls into it (or those of
// settings.part), reporting to `observer` as it goes, and commits it, with
// its provenance (settings.provenance_path) after it when asked for. The new
// file takes its name only once it is whole; a failed write or close, or a
// stop, discards it and leaves the name as it was. The inputs the output may
// not be are declared in `outputs` before.
RunOutcome GenerationRun(const RunSettings& settings, RunObserver& observer, OutputTransaction& outputs);
// The same in a transaction of its own, with no inputs.
RunOutcome GenerationRun(const RunSettings& settings, RunObserver& observer,
                         FileSystem& file_system = SystemFileSystem());

// The same run drawing from `random` instead of a seeded source; settings.seed
// is ignored. For tests that need calls of particular shapes.
RunOutcome GenerationRunWithSource(const RunSettings& settings, RunObserver& observer, FileSystem& file_system,
                                   RandomSource& random);

}  // namespace kolvento
