#include "run/generation_run.h"

#include <cstdio>

#include "platform/monotonic_clock.h"
#include "record/call_blocks.h"
#include "record/call_synthesis.h"
#include "run/call_writer.h"
#include "run/run_texts.h"

namespace kolvento {
namespace {

std::string JoinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

constexpr const char* kStandardOutputName = "(stdout)";

CreatedFile CreateOutput(const RunSettings& settings, FileSystem& file_system, const std::string& path) {
  if (settings.to_standard_output) return {file_system.WriteDescriptor(kStandardOutput, path), Status::Ok()};
  return file_system.CreateReplacement(path);
}

std::string DoneCaption(std::optional<std::uint32_t> seed) {
  if (!seed) return texts::kDoneCaption;
  char caption[128];
  std::snprintf(caption, sizeof caption, texts::kDoneCaptionWithSeed, *seed);
  return caption;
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
  const CallWriter write_call = CallWriterFor(settings.mode);
  const CallRange range = settings.part ? CallsOfPart(settings.count, *settings.part) : CallRange{0, settings.count};

  services.SetProgressPosition(0);
  services.SetProgressMaximum(static_cast<int>(range.size()));

  CreatedFile created = CreateOutput(settings, file_system, outcome.path);
  if (!created.file) {
    outcome.result = RunResult::kCreateFailed;
    outcome.detail = created.status;
    services.ShowMessage(texts::kCannotCreate, texts::kErrorCaption, MessageIcon::kError);
    return outcome;
  }
  OutputFile& file = *created.file;

  services.DisableWindow();

  std::optional<CallSequence> calls;
  if (given == nullptr) {
    outcome.seed = settings.seed.value_or(ClockSeed());
    calls.emplace(outcome.seed, static_cast<std::uint32_t>(range.first / kCallsPerBlock));
  }

  CallRecord record;
  Status status = Status::Ok();
  bool stopped = false;
  for (std::int64_t call = range.first; call < range.end; ++call) {
    if (calls) {
      calls->Next(record);
    } else {
      SynthesizeCall(*given, record);
    }
    status = write_call(record, file);
    if (!status.ok()) break;
    ++outcome.calls_generated;
    services.SetProgressPosition(services.ProgressPosition() + 1);
    services.HandlePendingEvents();
    if (services.StopRequested()) {
      stopped = true;
      break;
    }
  }
  if (status.ok() && !stopped) status = file.Close();

  if (status.ok() && !stopped) {
    services.EnableWindow();
    const std::optional<std::uint32_t> seed = calls ? std::optional(outcome.seed) : std::nullopt;
    services.ShowMessage(texts::kDone, DoneCaption(seed), MessageIcon::kInformation);
    return outcome;
  }

  // Whatever is on disk now is not the file that was asked for.
  file.Discard();
  services.EnableWindow();
  if (stopped) {
    outcome.result = RunResult::kStopped;
    return outcome;
  }
  outcome.result = RunResult::kWriteFailed;
  outcome.detail = status;
  services.ShowMessage(texts::kCannotWrite, texts::kErrorCaption, MessageIcon::kError);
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
