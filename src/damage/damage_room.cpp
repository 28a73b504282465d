/*
 * Turns the source's size, estimated from the run's settings or read from the file given, into a
 * total for the outputs of all plans, and puts that total to the free-space check. When the size
 * or the directory cannot be found, the check is skipped and the run goes on.
 */
#include "damage/damage_room.h"

#include <optional>
#include <string>
#include <vector>

#include "damage/damage_plans.h"
#include "free_space/free_space_check.h"
#include "platform/program_frame.h"
#include "run/generation_run.h"

namespace kolvento {

int CheckRoom(const DamageOptions& options, const DamageOutputs& planned, const DamageRun& run,
              const DamageSource& source, FileSystem& file_system, Console& console) {
  if (planned.files.empty()) return kExitSuccess;  // a source cut in its first record: the pass tells
  std::vector<const DamagePlan*> plans;
  for (const PlannedOutput& output : planned.files) plans.push_back(output.plan.get());
  std::optional<std::uint64_t> bytes;
  if (!options.from) {
    // A generated source has no file to measure yet, so its size follows from the settings; the
    // run's count must be set by now.
    RunSettings generated;
    generated.count = *run.count();
    generated.mode = run.recordings() ? OutputMode::kWithRecordings : OutputMode::kPlain;
    generated.seed = run.seed();
    if (run.scenario() != nullptr) generated.scenario = *run.scenario();
    bytes = EstimatedFileSize(generated);
  } else if (const IdentifiedFile file = file_system.Identify(*options.from, Links::kFollow);
             file.status.ok() && file.identity.type == FileType::kRegular) {
    // Links are followed, so this is the target's size, not the link's.
    bytes = file.identity.size;
  }
  // Without a corpus directory, the first output's path stands for all of them.
  const std::optional<std::string> directory =
      DirectoryTakingRoom(options.corpus_directory.value_or(planned.files.front().path), file_system);
  if (!bytes || !directory) return kExitSuccess;
  const PlannedFiles room{*directory, EstimatedTotalSize(plans, {*bytes, source.counted_entries()}),
                          planned.files.size()};
  if (const std::optional<std::string> refused = RefuseWithoutRoom(room, file_system)) {
    console.Say(*refused);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace kolvento
