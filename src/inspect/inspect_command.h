#pragma once

#include <functional>
#include <string>

#include "inspect/inspect_options.h"
#include "platform/file_system.h"

namespace kolvento {

// Exit statuses.
inline constexpr int kInspectValid = 0;
inline constexpr int kInspectInvalid = 1;  // invalid, unreadable, or the results could not be written
inline constexpr int kInspectUsage = 2;

// kolvento-inspect with parsed options; returns the exit status. Every file it
// reads or writes, the standard ones included, is reached through
// `file_system`. `stop_signal` is asked between steps: once it names a
// signal, the command stops, leaves nothing half written behind, and returns
// 128 + that signal.
int RunInspect(
    const InspectOptions& options, FileSystem& file_system, const std::function<int()>& stop_signal = [] { return 0; });

}  // namespace kolvento
