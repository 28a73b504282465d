#pragma once

#include "damage/damage_options.h"
#include "damage/damage_planning.h"
#include "damage/damage_run.h"
#include "damage/damage_source.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kolvento {

// Room on the disk for every output planned, before the first is made. A
// source whose size is not known before it is read (a pipe) is not checked.
// Returns kExitSuccess, or kExitFailure told on `console`.
int CheckRoom(const DamageOptions& options, const DamageOutputs& planned, const DamageRun& run,
              const DamageSource& source, FileSystem& file_system, Console& console);

}  // namespace kolvento
