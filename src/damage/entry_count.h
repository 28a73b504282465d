#pragma once

#include <cstdint>
#include <optional>

#include "callfile/content_rules.h"
#include "callfile/record_check.h"
#include "callfile/violation.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace kolvento {

struct EntryCount {
  std::optional<OutputMode> format;    // none when the file ends inside its first record
  std::uint64_t entries = 0;           // sound entries before the end or the first broken rule
  std::optional<Violation> violation;  // the first broken rule, if any
  Status status = Status::Ok();        // not ok when the file could not be read
};

// Counts a call file's entries, checking each as the inspector does, so that
// a source that is not a call file at all (/dev/zero, a huge file of
// anything) is given up at its first broken rule rather than read to its end.
// `rules`, when given, are a scenario's.
EntryCount CountEntries(InputFile& input, ContentRules* rules = nullptr);

// The format of a file, from its first record alone (an empty file is one with
// recordings); none when the file ends inside that record.
std::optional<OutputMode> PeekFormat(InputFile& input, Status& status);

}  // namespace kolvento
