/*
 * Makes a run's bytes on demand. Calls come from the seed's blocks, a scenario's sequence or a
 * source passed in, as the constructor decided. NextEntry() makes one call and its entry; Read()
 * copies entries out piecewise, calling NextEntry() when one is used up. Both share entry_, so
 * mixing them can drop or repeat bytes.
 */
#include "synthesis/generated_calls.h"

#include <algorithm>

#include "callfile/call_entry.h"
#include "synthesis/call_synthesis.h"
#include "synthesis/scenario_calls.h"

namespace kolvento {

GeneratedCalls::GeneratedCalls(std::uint32_t seed, OutputMode mode, CallRange range)
    : mode_(mode), calls_(range.size()) {
  sequence_.emplace(seed, static_cast<std::uint32_t>(range.first / kCallsPerBlock));
}

GeneratedCalls::GeneratedCalls(std::uint32_t seed, OutputMode mode, CallRange range, std::int64_t total_count,
                               const scenario::Scenario& scenario)
    : mode_(mode), calls_(range.size()) {
  const auto first_block = static_cast<std::uint32_t>(range.first / kCallsPerBlock);
  if (ScenarioLaws::KeepsTheDefault(scenario)) {
    sequence_.emplace(seed, first_block);
  } else {
    scenario_ = std::make_unique<ScenarioCallSequence>(scenario, seed, first_block, total_count);
  }
}

GeneratedCalls::GeneratedCalls(RandomSource& random, OutputMode mode, std::int64_t count)
    : mode_(mode), calls_(count), random_(&random) {}

// Defined here because the header only declares ScenarioCallSequence, and unique_ptr needs the
// whole type to delete it.
GeneratedCalls::~GeneratedCalls() = default;

std::optional<std::span<const std::uint8_t>> GeneratedCalls::NextEntry() {
  if (calls_made_ == calls_) return std::nullopt;
  if (sequence_) {
    sequence_->Next(record_);
  } else if (scenario_) {
    scenario_->Next(record_);
  } else {
    SynthesizeCall(*random_, record_);
  }
  ++calls_made_;
  entry_.clear();
  entry_read_ = 0;
  AppendCallEntry(record_, mode_, entry_);
  return std::span<const std::uint8_t>(entry_);
}

ReadResult GeneratedCalls::Read(std::span<std::uint8_t> buffer) {
  std::size_t count = 0;
  while (count < buffer.size()) {
    // An entry may be empty; then nothing is copied and the loop makes the next call, so for a
    // buffer with room a count of 0 means the end.
    if (entry_read_ == entry_.size() && !NextEntry()) break;
    const std::size_t taken = std::min(buffer.size() - count, entry_.size() - entry_read_);
    std::copy_n(entry_.begin() + static_cast<std::ptrdiff_t>(entry_read_), taken,
                buffer.begin() + static_cast<std::ptrdiff_t>(count));
    entry_read_ += taken;
    count += taken;
  }
  return {count, Status::Ok()};
}

}  // namespace kolvento
