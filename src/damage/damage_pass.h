#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "callfile/call_file_reader.h"
#include "damage/damage_plan.h"
#include "platform/file_system.h"
#include "platform/output_file.h"
#include "platform/status.h"

namespace kolvento {

// Bytes that differ between the source and a damaged file, at one offset of
// the damaged file.
struct ByteChange {
  std::uint64_t offset;
  ByteString old_bytes;
  ByteString new_bytes;
};

// Bytes that a damaged file has and its source has not.
struct AddedBytes {
  std::uint64_t offset;
  ByteString bytes;
};

// Where a damaged file first breaks a rule: what a correct reader reports.
struct ExpectedViolation {
  Rule rule;
  std::uint64_t entry;   // the entry's place in the damaged file, from 1
  std::uint64_t offset;  // in the damaged file
};

// What a pass made of one output file, as it was made.
struct MadeFile {
  std::uint64_t size = 0;
  std::vector<ByteChange> changes;
  std::optional<std::uint64_t> cut;  // the size at which the source was cut off
  std::optional<AddedBytes> inserted;
  std::optional<AddedBytes> appended;
  std::optional<ExpectedViolation> violation;  // none: the file is sound
};

// One output of a pass: its plan and where its bytes go.
struct PassOutput {
  DamagePlan* plan;
  OutputFile* file;
};

struct PassResult {
  // The reading of the source: with write_failure ok, only kValid means
  // every output is whole.
  ReadOutcome read;
  // Set when writing an output failed; the reading then stopped.
  Status write_failure = Status::Ok();
  std::vector<MadeFile> made;  // one per output, in order
};

// Reads the source once, checking it as the inspector does, and writes every
// output as it goes, entry by entry as the plans treat each, so memory stays
// bounded whatever the source's size. `on_bytes` sees every byte of the
// source's sound entries, in order (for its digest).
// `rules`, when given, are a scenario's, for a source made under it.
PassResult RunDamagePass(InputFile& source, std::span<const PassOutput> outputs,
                         const std::function<void(std::span<const std::uint8_t>)>& on_bytes = {},
                         ContentRules* rules = nullptr);

}  // namespace kolvento
