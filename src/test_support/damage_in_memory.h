#pragma once

// Helpers for the damage tests: a pass over bytes in memory, and the check
// that a damaged file is its source with exactly the recorded edits.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "damage/damage_pass.h"
#include "platform/memory_input_file.h"

namespace kolvento::test {

using Bytes = std::vector<std::uint8_t>;

// An output that keeps what it is given.
class MemoryOutput final : public OutputFile {
 public:
  Status Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return Status::Ok();
  }
  Status Close() override { return Status::Ok(); }
  void Discard() override {}
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

struct Damaged {
  PassResult pass;
  std::vector<Bytes> files;  // one per plan
};

// One pass over `source`, read in pieces of `max_read` bytes, for every plan.
inline Damaged DamageInMemory(const Bytes& source, std::span<DamagePlan* const> plans,
                              std::size_t max_read = SIZE_MAX) {
  MemoryInputFile input(source);
  input.max_read = max_read;
  std::vector<MemoryOutput> outputs(plans.size());
  std::vector<PassOutput> pass_outputs;
  for (std::size_t i = 0; i < plans.size(); ++i) pass_outputs.push_back({plans[i], &outputs[i]});
  Damaged damaged{RunDamagePass(input, pass_outputs), {}};
  for (const MemoryOutput& output : outputs) damaged.files.push_back(output.bytes());
  return damaged;
}

// The damaged file is the source with the recorded edits and nothing else:
// the insertion, each changed byte (whose old value must be the source's),
// the cut and the appended bytes.
inline testing::AssertionResult OnlyTheRecordedEdits(const Bytes& source, const MadeFile& made, const Bytes& damaged) {
  Bytes rebuilt = source;
  if (made.inserted) {
    if (made.inserted->offset > rebuilt.size()) return testing::AssertionFailure() << "insertion beyond the end";
    rebuilt.insert(rebuilt.begin() + static_cast<std::ptrdiff_t>(made.inserted->offset), made.inserted->bytes.begin(),
                   made.inserted->bytes.end());
  }
  for (const ByteChange& change : made.changes) {
    for (std::size_t i = 0; i < change.old_bytes.size(); ++i) {
      const std::uint64_t at = change.offset + i;
      if (at >= rebuilt.size() || rebuilt[at] != change.old_bytes[i] || change.old_bytes[i] == change.new_bytes[i]) {
        return testing::AssertionFailure() << "the change at " << at << " is not a change of the source's byte";
      }
      rebuilt[at] = change.new_bytes[i];
    }
  }
  if (made.cut) {
    if (*made.cut >= rebuilt.size())
      return testing::AssertionFailure() << "the cut at " << *made.cut << " cuts nothing";
    rebuilt.resize(*made.cut);
  }
  if (made.appended) {
    if (made.appended->offset != rebuilt.size()) return testing::AssertionFailure() << "appended before the end";
    rebuilt.insert(rebuilt.end(), made.appended->bytes.begin(), made.appended->bytes.end());
  }
  if (made.size != damaged.size()) return testing::AssertionFailure() << "the size recorded is not the file's";
  if (rebuilt != damaged) {
    const auto [at, unused] = std::mismatch(rebuilt.begin(), rebuilt.end(), damaged.begin(), damaged.end());
    return testing::AssertionFailure() << "the damaged file differs from the source and its edits at byte "
                                       << (at - rebuilt.begin());
  }
  return testing::AssertionSuccess();
}

}  // namespace kolvento::test
