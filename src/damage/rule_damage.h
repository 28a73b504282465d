#pragma once

#include <cstdint>

#include "callfile/record_check.h"
#include "callfile/violation.h"
#include "damage/damage_plan.h"

namespace kolvento {

// Which files and entries a rule can be broken in so that a reader reports
// exactly that rule at that entry.
struct RuleReach {
  bool plain = false;
  bool with_recordings = false;
  // recording-length-in-plain cannot start at entry 1: the first record's
  // recording_length is what tells the formats apart, so a non-zero one
  // makes a plain file read as one with recordings.
  std::uint64_t first_entry = 1;

  bool Covers(OutputMode format) const { return format == OutputMode::kPlain ? plain : with_recordings; }
};

RuleReach ReachOf(Rule rule);

// The damage that breaks `rule` in `entry` and nothing before it: the
// entry's bytes before the breach are left as they are, so a reader that
// checks the file from the front stops exactly at the breach. `entry` must be
// one ReachOf(rule) covers.
EntryTreatment DamageEntry(Rule rule, const SourceEntry& entry);

}  // namespace kolvento
