#include "run/generation_run.h"

#include <cstdio>

#include "platform/monotonic_clock.h"
#include "platform/output_policy.h"
#include "run/run_texts.h"
#include "synthesis/call_blocks.h"
#include "synthesis/call_synthesis.h"
#include "synthesis/generated_calls.h"

namespace kolvento {
namespace {

std::string JoinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

constexpr const char* kStandardOutputName = "(stdout)";

OpenedOutput CreateOutput(const RunSettings& settings, FileSystem& file_system, const std::string& path) {
  return OpenOutput(file_system, settings.to_standard_output ? "-" : path, OutputContent::kBinary);
}

std::string DoneCaption(std::optional<std::uint32_t> seed) {
  if (!seed) return texts::kDoneCaption;
  char caption[128];
  std::snprintf(caption, sizeof caption, texts::kDoneCaptionWithSeed, *seed);
  return caption;
}

// Writes every call of `calls` into the open file and closes it, stopping at
// the first failed write or when the front end asks to stop. Returns how the
// calls ended: kCompleted, kWriteFailed (with the reason in outcome.detail) or
// kStopped; outcome.calls_generated counts the calls written.
RunResult WriteCalls(GeneratedCalls& calls, WindowServices& services, OutputFile& file, RunOutcome& outcome) {
  // Stopped before the first call: nothing is written.
  if (services.StopRequested()) return RunResult::kStopped;
  while (const std::optional<std::span<const std::uint8_t>> entry = calls.NextEntry()) {
    // A call the file leaves out (kinds 2 and 3 with recordings) writes nothing.
    if (!entry->empty()) {
      if (Status written = file.Write(*entry); !written.ok()) {
        // A stop can cut a write short; that is a stop, not a failed write.
        if (services.StopRequested() || written.stopped()) return RunResult::kStopped;
        outcome.detail = std::move(written);
        return RunResult::kWriteFailed;
      }
    }
    ++outcome.calls_generated;
    services.SetProgressPosition(services.ProgressPosition() + 1);
    services.HandlePendingEvents();
    if (services.StopRequested()) return RunResult::kStopped;
  }
  if (Status closed = file.Close(); !closed.ok()) {
    // A stop that cuts the last flush short is a stop too.
    if (services.StopRequested() || closed.stopped()) return RunResult::kStopped;
    outcome.detail = std::move(closed);
    return RunResult::kWriteFailed;
  }
  return RunResult::kCompleted;
}

// The steps of a run in their fixed order. `given` replaces the random source
// that is otherwise seeded once the window is disabled.
RunOutcome Run(const RunSettings& settings, WindowServices& services, FileSystem& file_system, RandomSource* given) {
  RunOutcome outcome;
  if (settings.to_standard_output) {
    outcome.path = kStandardOutputName;
  } else if (!settings.output_path.empty()) {
    outcome.path = settings.output_path;
  } else {
    outcome.path = JoinPath(settings.directory, OutputFileName(settings.mode));
  }
  const CallRange range = settings.part ? CallsOfPart(settings.count, *settings.part) : CallRange{0, settings.count};

  services.SetProgressPosition(0);
  services.SetProgressMaximum(static_cast<int>(range.size()));

  OpenedOutput created = CreateOutput(settings, file_system, outcome.path);
  if (!created.file) {
    outcome.result = RunResult::kCreateFailed;
    outcome.refused = created.refused;
    outcome.detail = created.status;
    services.ShowMessage(texts::kCannotCreate, texts::kErrorCaption, MessageIcon::kError);
    return outcome;
  }
  OutputFile& file = *created.file;

  services.DisableWindow();

  std::optional<GeneratedCalls> calls;
  if (given == nullptr) {
    outcome.seed = settings.seed.value_or(ClockSeed());
    calls.emplace(outcome.seed, settings.mode, range);
    services.BeforeFirstCall(outcome.seed);
  } else {
    calls.emplace(*given, settings.mode, range.size());
  }
  outcome.result = WriteCalls(*calls, services, file, outcome);
  // Whatever is on disk after a failed or stopped run is not the file that was asked for.
  if (outcome.result != RunResult::kCompleted) file.Discard();
  services.EnableWindow();
  switch (outcome.result) {
    case RunResult::kCompleted: {
      const std::optional<std::uint32_t> seed = given == nullptr ? std::optional(outcome.seed) : std::nullopt;
      services.ShowMessage(texts::kDone, DoneCaption(seed), MessageIcon::kInformation);
      break;
    }
    case RunResult::kWriteFailed:
      services.ShowMessage(texts::kCannotWrite, texts::kErrorCaption, MessageIcon::kError);
      break;
    case RunResult::kStopped:
    case RunResult::kCreateFailed:
      break;
  }
  return outcome;
}

}  // namespace

RunOutcome GenerationRun(const RunSettings& settings, WindowServices& services, FileSystem& file_system) {
  return Run(settings, services, file_system, nullptr);
}

RunOutcome GenerationRunWithSource(const RunSettings& settings, WindowServices& services, FileSystem& file_system,
                                   RandomSource& random) {
  return Run(settings, services, file_system, &random);
}

}  // namespace kolvento
