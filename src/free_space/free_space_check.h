#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "run/generation_run.h"

namespace kolvento {

// Files about to be written, as their room goes: the directory whose file
// system takes them, and about how many bytes they hold together.
struct PlannedFiles {
  std::string directory;
  std::uint64_t bytes = 0;
  std::size_t files = 1;  // one is told as "the file", more as "the files"
};

// Output that cannot fit in the free space of the file system it is written
// to is refused before anything is written, rather than failing hours later
// on a full disk: the one line that says so, with the estimated size, or
// nothing. A file system that does not tell its free space lets it go ahead.
std::optional<std::string> RefuseWithoutRoom(const PlannedFiles& planned, FileSystem& file_system);

// The directory whose file system takes the bytes written under the name
// `path` (a file, or a directory built whole beside the one it replaces):
// the one that holds the name. Nothing for a name that is written to as it
// is, a pipe or a device (/dev/null), whose bytes go elsewhere.
std::optional<std::string> DirectoryTakingRoom(const std::string& path, FileSystem& file_system);

// The same refusal for the file of a generation run; a run to the standard
// output goes ahead.
std::optional<std::string> RefuseWithoutRoom(const RunSettings& settings, FileSystem& file_system);

// A size for people, in decimal units: "512.0 kB", "95.3 GB", "12.3 TB".
std::string ReadableSize(std::uint64_t bytes);

}  // namespace kolvento
