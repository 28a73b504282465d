#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "inspect/input_stream.h"
#include "inspect/inspect_options.h"
#include "inspect/record_check.h"
#include "platform/file_system.h"

namespace kolvento {

// What the command reaches outside itself. main() hands it the real ones;
// tests hand it files in memory.
struct InspectEnvironment {
  std::function<OpenedInput(const std::string& path)> open_input;  // "-" included
  std::function<Status(const std::string& path)> make_directory;   // fine if it exists
  FileSystem& file_system;                                         // --output and the extracted recordings
  OutputFile& standard_output;  // the summaries, or the export when it has no --output
  OutputFile& standard_error;   // errors and warnings; the summaries when the export has standard output
};

// Exit statuses.
inline constexpr int kInspectValid = 0;
inline constexpr int kInspectInvalid = 1;  // invalid, unreadable, or the results could not be written
inline constexpr int kInspectUsage = 2;

// The format a file's name stands for: ".XR6" plain, ".XA6" with recordings
// (in any case); none for any other name.
std::optional<FileFormat> FormatFromName(std::string_view path);

// kolvento-inspect with parsed options; returns the exit status.
int RunInspect(const InspectOptions& options, InspectEnvironment& environment);

}  // namespace kolvento
