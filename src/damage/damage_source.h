#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "callfile/content_rules.h"
#include "callfile/output_mode.h"
#include "callfile/violation.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "scenario/scenario.h"
#include "synthesis/generated_calls.h"
#include "synthesis/run_part.h"

namespace kolvento {

// What the damage tool damages: a call file (--from), or the file
// kolvento-cli makes for a seed and count, under a scenario or not.
struct SourceOfCorpus {
  std::optional<std::string> from;
  std::optional<std::uint32_t> seed;  // of a generated source
  std::optional<int> count;           // of a generated source
  std::optional<RunPart> part;        // of a generated source: only its calls
  bool recordings = false;            // of a generated source
  const scenario::Scenario* scenario = nullptr;
  // Whether the run the source comes from is known (a scenario or a
  // provenance): a broken rule is then told without a hint at --scenario.
  bool run_known = false;
};

// The source, for each pass over it: a stored file opened once and read
// again from its start; a pipe read once, with what a first look read of it
// (its first record) given again; a generated source made anew. What goes
// wrong is told on the console, in the inspector's words where it reads.
class DamageSource {
 public:
  DamageSource(FileSystem& file_system, Console& console, SourceOfCorpus source);
  DamageSource(const DamageSource&) = delete;
  DamageSource& operator=(const DamageSource&) = delete;
  ~DamageSource();

  // How messages name it: the file, or "(--seed S --count N)".
  std::string Name() const;
  bool generated() const { return !source_.from; }

  // The source for the next pass, from its start; none, told, when it cannot
  // be opened or read again (or a stop came while it opened).
  InputFile* Open();
  // Its format, from its first record; none when the source ends inside it
  // (the pass then says so). `readable` is false, told, when it cannot be
  // read at all.
  std::optional<OutputMode> Format(bool& readable);
  // The number of entries, counted in a pass of its own that checks them
  // too: an invalid source is given up at its first broken rule. None, told,
  // when it cannot be had; `refused` when the source is a pipe, which cannot
  // be read a second time. `rules` are a scenario's, or none.
  std::optional<std::uint64_t> CountEntries(ContentRules* rules, bool& refused);
  // The entries counted, once they are; 0 before.
  std::uint64_t counted_entries() const { return counted_entries_; }
  // A broken rule of the source, in the inspector's words.
  std::string DescribeSourceViolation(const Violation& violation) const;

 private:
  class StoredOrPiped;

  FileSystem& file_system_;
  Console& console_;
  SourceOfCorpus source_;
  std::unique_ptr<StoredOrPiped> file_;        // a --from source, once opened
  std::unique_ptr<GeneratedCalls> generated_;  // a generated one, for the pass under way
  std::uint64_t counted_entries_ = 0;
};

}  // namespace kolvento
