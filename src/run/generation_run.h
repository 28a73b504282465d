#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/status.h"
#include "record/random_source.h"
#include "run/output_mode.h"
#include "run/window_services.h"

namespace kolvento {

inline constexpr int kMinCount = 1;
inline constexpr int kMaxCount = 10000;

struct RunSettings {
  int count = 100;  // kMinCount..kMaxCount; the front end guarantees the range
  OutputMode mode = OutputMode::kPlain;
  std::string directory = ".";        // where the file is created
  std::optional<std::uint32_t> seed;  // from the clock when absent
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
  std::string path;              // the file the run created, or tried to
  Status detail = Status::Ok();  // the system's reason, for logs and the terminal
};

// One press of "Start": creates the mode's file in settings.directory, fills
// it with settings.count random calls, reports progress after each call, and
// tells the user how it ended. The new file takes the mode's name only once it
// is whole; a failed write or close, or a stop, leaves the name as it was.
RunOutcome GenerationRun(const RunSettings& settings, WindowServices& services,
                         FileSystem& file_system = PosixFileSystem());

// The same run drawing from `random` instead of a seeded source; settings.seed
// is ignored. For tests that need calls of particular shapes.
RunOutcome GenerationRunWithSource(const RunSettings& settings, WindowServices& services, FileSystem& file_system,
                                   RandomSource& random);

}  // namespace kolvento
