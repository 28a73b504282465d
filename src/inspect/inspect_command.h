#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "inspect/inspect_options.h"
#include "inspect/record_check.h"
#include "platform/file_system.h"

namespace kolvento {

// Exit statuses.
inline constexpr int kInspectValid = 0;
inline constexpr int kInspectInvalid = 1;  // invalid, unreadable, or the results could not be written
inline constexpr int kInspectUsage = 2;

// The format a file's name stands for: ".XR6" plain, ".XA6" with recordings
// (in any case); none for any other name.
std::optional<FileFormat> FormatFromName(std::string_view path);

// kolvento-inspect with parsed options; returns the exit status. Every file it
// reads or writes, the standard ones included, is reached through
// `file_system`.
int RunInspect(const InspectOptions& options, FileSystem& file_system);

}  // namespace kolvento
