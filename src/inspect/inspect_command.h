#pragma once

#include <functional>
#include <string>

#include "inspect/inspect_options.h"
#include "platform/file_system.h"
#include "platform/program_frame.h"

namespace kolvento {

// kolvento-inspect with parsed options; returns the exit status (kExitSuccess:
// every file valid, and conforming to a scenario; kExitFailure: one is
// invalid, not conforming or unreadable, or the results could not be written;
// kExitUsage). Every file it reads or writes, the standard ones included, is
// reached through `file_system`. `stop_signal` is asked between steps: once
// it names a signal, the command stops, leaves nothing half written behind,
// and fails; the program frame makes that 128 + the signal.
int RunInspect(
    const InspectOptions& options, FileSystem& file_system, const std::function<int()>& stop_signal = [] { return 0; });

}  // namespace kolvento
