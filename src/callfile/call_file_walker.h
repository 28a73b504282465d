#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "callfile/call_record.h"
#include "callfile/content_rules.h"
#include "callfile/output_mode.h"
#include "callfile/record_check.h"
#include "callfile/timestamp_check.h"
#include "callfile/violation.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace kolvento {

// One entry of a call file: a record and, in the file with recordings, the
// recording that follows it.
struct Entry {
  std::uint64_t index = 0;   // its place among the file's entries, from 1
  std::uint64_t offset = 0;  // of its record
  CallRecord record;
  CallTime time{};
  std::uint32_t sample_bytes = 0;  // of its recording; 0 in the plain file
};

// What a walk hands on, in file order. Every byte it hands on has passed its
// checks. A visitor's failure (a full disk, say) stops the walk.
class EntryVisitor {
 public:
  virtual ~EntryVisitor() = default;

  // The record of an entry is sound; in the file with recordings the
  // recording's bytes follow.
  virtual Status OnRecord(const Entry& /*entry*/) { return Status::Ok(); }
  // The next bytes of the entry's recording: first its 46-byte WAV header in
  // one piece, then its samples in pieces of any size.
  virtual Status OnRecordingBytes(std::span<const std::uint8_t> /*bytes*/) { return Status::Ok(); }
  // The entry is whole and sound.
  virtual Status OnEntry(const Entry& /*entry*/) { return Status::Ok(); }
  // The walk stopped after OnRecord without OnEntry succeeding: the entry
  // is not whole.
  virtual void OnEntryAbandoned() {}
};

enum class WalkEnd {
  kValid,          // every entry is sound, up to the end of the file
  kViolation,      // the file breaks a rule: see violation
  kReadFailed,     // the file could not be read to its end: see failure
  kVisitorFailed,  // a visitor could not take an entry: see failure
};

struct WalkResult {
  WalkEnd end = WalkEnd::kValid;
  // Told apart by the first record: its recording_length is 0 only in the
  // plain file. An empty file can only be a file with recordings, of a run
  // whose calls were all of kinds 2 and 3.
  OutputMode format = OutputMode::kWithRecordings;
  // False only when the file ends inside its first record, before its
  // content could say which format it is.
  bool format_known = true;
  std::uint64_t entries = 0;  // whole, sound entries before the walk ended
  std::optional<Violation> violation;
  Status failure = Status::Ok();
};

// The format a file whose first record is `first` is read as: its
// recording_length is 0 only in the plain file.
inline OutputMode FormatOfFirstRecord(const CallRecord& first) {
  return first.recording_length() == 0 ? OutputMode::kPlain : OutputMode::kWithRecordings;
}

// Reads a call file from front to back in bounded memory, works out which of
// the two formats it is, checks every promise of that format, and hands each
// sound entry to `visitor`. Stops at the first broken rule. `rules`, when
// given, put a scenario's promises in place of the default law's.
WalkResult WalkCallFile(InputFile& input, EntryVisitor& visitor, ContentRules* rules = nullptr);

}  // namespace kolvento
