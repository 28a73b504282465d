#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "callfile/call_record.h"
#include "callfile/output_mode.h"
#include "platform/file_system.h"
#include "scenario/scenario.h"
#include "synthesis/call_blocks.h"
#include "synthesis/random_source.h"
#include "synthesis/run_part.h"

namespace kolvento {

class ScenarioCallSequence;

// The bytes of a run's calls [range.first, range.end) for a seed and a file
// kind, made as they are read: no thread, no file, no window, and memory that
// does not grow with the count. Read call by call (NextEntry, as a run that
// reports each call does) or as any input file (Read).
class GeneratedCalls final : public InputFile {
 public:
  // The calls the seed draws, starting at the block that holds range.first
  // (which must begin a block, as every part does).
  GeneratedCalls(std::uint32_t seed, OutputMode mode, CallRange range);
  // The calls the seed draws under `scenario`, in a run of `total_count`
  // calls (which a chronological scenario's times depend on). A scenario
  // that changes no draw gives exactly the calls of the constructor above.
  GeneratedCalls(std::uint32_t seed, OutputMode mode, CallRange range, std::int64_t total_count,
                 const scenario::Scenario& scenario);
  // The calls drawn from `random` instead, for tests that need calls of
  // particular shapes; `random` must outlive this.
  GeneratedCalls(RandomSource& random, OutputMode mode, std::int64_t count);
  ~GeneratedCalls() override;

  // The next call's entry (empty for a call the file leaves out), or none
  // once every call has been made. The bytes last until the next call.
  std::optional<std::span<const std::uint8_t>> NextEntry();
  // The record of the call NextEntry() made last.
  const CallRecord& record() const { return record_; }
  std::int64_t calls_made() const { return calls_made_; }

  ReadResult Read(std::span<std::uint8_t> buffer) override;

 private:
  OutputMode mode_;
  std::int64_t calls_ = 0;
  std::int64_t calls_made_ = 0;
  std::optional<CallSequence> sequence_;
  std::unique_ptr<ScenarioCallSequence> scenario_;
  RandomSource* random_ = nullptr;
  CallRecord record_;
  std::vector<std::uint8_t> entry_;
  std::size_t entry_read_ = 0;  // of entry_, by Read()
};

}  // namespace kolvento
