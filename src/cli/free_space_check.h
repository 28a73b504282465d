#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "run/generation_run.h"

namespace kolvento::cli {

// A run whose file cannot fit in the free space of the file system it is
// written to is refused before anything is written, rather than failing
// hours later on a full disk: the one line that says so, with the file's
// estimated size, or nothing. A run to standard output, or to a file system
// that does not tell its free space, goes ahead.
std::optional<std::string> RefuseWithoutRoom(const RunSettings& settings, FileSystem& file_system);

// A size for people, in decimal units: "512.0 kB", "95.3 GB".
std::string ReadableSize(std::uint64_t bytes);

}  // namespace kolvento::cli
