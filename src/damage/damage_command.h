#pragma once

#include "damage/damage_options.h"
#include "platform/file_system.h"
#include "platform/program_frame.h"

namespace kolvento {

// kolvento-damage with parsed options; returns the exit status: kExitSuccess;
// kExitFailure when the source is unsound or unreadable, an output could not
// be written, or a stop came (which the program frame makes 128 + the
// signal); kExitUsage for bad usage, or a damage that cannot be made in this
// source. Every file
// it reads or writes, the standard ones included, is reached through
// `file_system`; a source generated from a seed is made in memory by the
// generation run.
int RunDamage(const DamageOptions& options, FileSystem& file_system);

}  // namespace kolvento
