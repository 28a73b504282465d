#pragma once

#include "damage/damage_options.h"
#include "platform/file_system.h"

namespace kolvento {

// Exit statuses.
inline constexpr int kDamageDone = 0;
inline constexpr int kDamageFailed = 1;  // the source is unsound or unreadable, or an output could not be written
inline constexpr int kDamageUsage = 2;   // bad usage, or a damage that cannot be made in this source

// kolvento-damage with parsed options; returns the exit status. Every file
// it reads or writes, the standard ones included, is reached through
// `file_system`; a source generated from a seed is made in memory by the
// generation run.
int RunDamage(const DamageOptions& options, FileSystem& file_system);

}  // namespace kolvento
