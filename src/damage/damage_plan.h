#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "callfile/call_record.h"
#include "callfile/record_check.h"
#include "callfile/timestamp_check.h"
#include "callfile/violation.h"
#include "json/json_writer.h"

namespace kolvento {

using ByteString = std::vector<std::uint8_t>;

// One entry of the source as the reader gives it: its record has
// passed every check.
struct SourceEntry {
  std::uint64_t index = 0;   // its place among the source's entries, from 1
  std::uint64_t offset = 0;  // of its record in the source
  OutputMode format = OutputMode::kPlain;
  const CallRecord* record = nullptr;
  CallTime time{};

  // Record and recording: the recording_length of a sound record is 0 in the
  // plain file and the recording's size in the file with recordings.
  std::uint64_t size() const { return layout::kRecordSize + record->recording_length(); }
};

// The first place where a damaged file breaks a rule, as a correct reader
// reports it. `offset` counts from the start of what the damage writes for
// its entry (the inserted bytes, if any, else the entry's own) or from the
// start of the appended tail.
struct Breach {
  Rule rule;
  std::uint64_t offset;
};

// New bytes over an entry's own, from the start of its record. A byte equal
// to the one it replaces is no change.
struct BytePatch {
  std::uint64_t offset;
  ByteString bytes;
};

// What one output file makes of one entry of the source.
struct EntryTreatment {
  ByteString inserted;  // written before the entry
  bool keep = true;     // the entry's own bytes follow, patched, perhaps cut
  std::vector<BytePatch> patches;
  std::optional<std::uint64_t> cut;  // from the entry's start: the output ends here
  std::optional<Breach> breach;

  static EntryTreatment Dropped() {
    EntryTreatment treatment;
    treatment.keep = false;
    return treatment;
  }
  static EntryTreatment Patched(std::vector<BytePatch> patches, Breach breach) {
    EntryTreatment treatment;
    treatment.patches = std::move(patches);
    treatment.breach = breach;
    return treatment;
  }
  static EntryTreatment CutAt(std::uint64_t at, Rule rule) {
    EntryTreatment treatment;
    treatment.cut = at;
    treatment.breach = Breach{rule, at};
    return treatment;
  }
  static EntryTreatment InsertedBefore(ByteString bytes, std::optional<Breach> breach) {
    EntryTreatment treatment;
    treatment.inserted = std::move(bytes);
    treatment.breach = breach;
    return treatment;
  }
};

// What one output file gets after the source's last entry.
struct TailTreatment {
  ByteString appended;
  std::optional<Breach> breach;
};

// How big a source is, for the sizes of the files made from it.
struct SourceSize {
  std::uint64_t bytes = 0;
  std::uint64_t entries = 0;  // 0 when not known

  std::uint64_t MeanEntry() const { return entries == 0 ? 0 : bytes / entries; }
  // About the bytes of the entries before entry `entry` (from 1).
  std::uint64_t Before(std::uint64_t entry) const {
    if (entries == 0 || entry > entries) return bytes;
    return static_cast<std::uint64_t>(static_cast<double>(bytes) * static_cast<double>(entry - 1) /
                                      static_cast<double>(entries));
  }
};

// One output file: what it makes of the source, entry by entry. The first
// breach any treatment names is the file's verdict; a file with none is
// sound.
class DamagePlan {
 public:
  virtual ~DamagePlan() = default;

  virtual EntryTreatment Treat(const SourceEntry& entry) = 0;
  virtual TailTreatment Finish() { return {}; }

  // Whether the manifest lists the bytes that were changed, cut, inserted or
  // appended. The valid files made from parts of the source say instead
  // what they hold (Describe).
  virtual bool ListsEdits() const { return true; }
  // Adds more fields to the file's manifest object; none by default.
  virtual void Describe(json::Value& /*manifest*/) const {}

  // About how many bytes the file will hold, before it is made, for the room
  // it needs on its disk: by default the source's, as a few bytes changed
  // leave it.
  virtual std::uint64_t EstimatedSize(const SourceSize& source) const { return source.bytes; }
};

}  // namespace kolvento
