#include "run/generation_run.h"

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

// The steps of a run in their fixed order. `given` replaces the random source
// that is otherwise seeded once the window is disabled.
RunOutcome Run(const RunSettings& settings, WindowServices& services, FileSystem& file_system, RandomSource* given) {
  RunOutcome outcome;
  outcome.path = JoinPath(settings.directory, OutputFileName(settings.mode));
  const CallWriter write_call = CallWriterFor(settings.mode);

  services.SetProgressPosition(0);
  services.SetProgressMaximum(settings.count);

  CreatedFile created = file_system.CreateReplacement(outcome.path);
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
    calls.emplace(outcome.seed, 0);
  }

  CallRecord record;
  Status status = Status::Ok();
  bool stopped = false;
  for (int i = 0; i < settings.count; ++i) {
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
    services.ShowMessage(texts::kDone, texts::kDoneCaption, MessageIcon::kInformation);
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
