#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "callfile/output_mode.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "run/window_services.h"
#include "synthesis/random_source.h"
#include "synthesis/run_part.h"

namespace kolvento {

// The window's range of counts; the terminal front end goes further.
inline constexpr int kMinCount = 1;
inline constexpr int kMaxCount = 10000;

struct RunSettings {
  int count = 100;  // at least kMinCount; the front end guarantees its own range
  OutputMode mode = OutputMode::kPlain;
  std::string directory = ".";        // where the file is created under the mode's name
  std::optional<std::uint32_t> seed;  // from the clock when absent
  std::string output_path;            // the file's name instead of the mode's, when not empty
  bool to_standard_output = false;    // the file goes to descriptor 1 as it is made
  std::optional<RunPart> part;        // only this part of the run's calls
};

enum class RunResult {
  kCompleted,     // the file is whole and closed
  kCreateFailed,  // nothing was written
  kWriteFailed,   // the incomplete file was removed; the name holds what it held before
  kStopped,       // the front end asked to stop; as for kWriteFailed
};

struct RunOutcome {
  RunResult result = RunResult::kCompleted;
  std::uint32_t seed = 0;        // the seed the calls were drawn with
  int calls_generated = 0;       // calls synthesised and handed to the writer
  std::string path;              // the file the run created, or tried to; "(stdout)"
  Status detail = Status::Ok();  // why the file could not be created or written; the terminal prints it
  bool refused = false;          // kCreateFailed for a name that is not to be written at all (a usage error)
};

// One press of "Start": creates the mode's file in settings.directory, fills
// it with settings.count random calls (or those of settings.part), reports
// progress after each call, and tells the user how it ended, with the seed in
// the caption of the completion box. The new file takes the mode's name only once it
// is whole; a failed write or close, or a stop, leaves the name as it was.
RunOutcome GenerationRun(const RunSettings& settings, WindowServices& services,
                         FileSystem& file_system = PosixFileSystem());

// The same run drawing from `random` instead of a seeded source; settings.seed
// is ignored. For tests that need calls of particular shapes.
RunOutcome GenerationRunWithSource(const RunSettings& settings, WindowServices& services, FileSystem& file_system,
                                   RandomSource& random);

}  // namespace kolvento
