#pragma once

#include <cstdint>
#include <optional>

#include "inspect/record_check.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace kolvento {

struct EntryCount {
  std::optional<OutputMode> format;  // none when the file ends inside its first record
  std::uint64_t entries = 0;
  Status status = Status::Ok();  // not ok when the file could not be read
};

// Counts a call file's entries by stepping from record to record over each
// recording, checking nothing: the pass that damages the file checks it all.
// Cheaper than a walk, and enough to draw an entry from.
EntryCount CountEntries(InputFile& input);

// The format of a file, from its first record alone (an empty file is one with
// recordings); none when the file ends inside that record.
std::optional<OutputMode> PeekFormat(InputFile& input, Status& status);

}  // namespace kolvento
