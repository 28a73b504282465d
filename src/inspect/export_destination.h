#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kolvento {

// Where an export goes, and how: a regular file (or a name not yet taken) is
// replaced once the export is whole; a pipe, FIFO or terminal named as the
// output is written in place, as is a name of standard output or error.
struct ExportDestination {
  std::unique_ptr<OutputFile> file;  // null: "-", or nothing could be opened
  bool is_standard_output = false;   // the export shares standard output
  bool replaces = false;             // the file takes its name only when whole
  Status status = Status::Ok();
};

// "-" or no name: standard output.
ExportDestination OpenExportDestination(FileSystem& file_system, const std::optional<std::string>& output);

// The input that is the same file as `output` (by device and inode, so also
// through links), if any. An export that replaced its own input would lose it.
std::optional<std::string> InputThatIsTheOutput(FileSystem& file_system, const std::string& output,
                                                const std::vector<std::string>& inputs);

}  // namespace kolvento
