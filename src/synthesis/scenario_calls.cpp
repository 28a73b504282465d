#include "synthesis/scenario_calls.h"

#include <algorithm>

#include "callfile/ole_date.h"
#include "synthesis/call_blocks.h"
#include "synthesis/call_synthesis.h"

namespace kolvento {

ScenarioLaws::ScenarioLaws(const scenario::Scenario& scenario, std::uint32_t seed) : duplicates_(scenario.duplicates) {
  if (scenario.kinds) kinds_.emplace(Normalised(scenario.kinds->weights));
  if (scenario.time) {
    time_.emplace(*scenario.time);
    chronological_ = scenario.time->order == scenario::TimeOrder::kChronological;
  }
  if (scenario.numbers) numbers_.emplace(*scenario.numbers, seed);
  if (scenario.codes) optional_code_ = scenario.codes->optional;
}

bool ScenarioLaws::KeepsTheDefault(const scenario::Scenario& scenario) {
  return scenario.duplicates == 0 && !scenario.time && !scenario.kinds && !scenario.numbers && !scenario.codes;
}

void ScenarioLaws::Synthesize(RandomSource& random, std::optional<std::int64_t> millisecond, CallRecord& record) const {
  // The fields in the default generator's order, each drawn by the
  // scenario's law when it has one and by the default's draws otherwise.
  record.Zero();
  const CallKind kind = kinds_ ? static_cast<CallKind>(kinds_->Pick(DrawUnit(random))) : DrawKind(random);
  record.set_kind(kind);
  if (time_) {
    if (!millisecond) millisecond = time_->MillisecondAt(DrawUnit(random));
    record.set_timestamp(OleTimestampOfMillisecond(*millisecond));
  } else {
    record.set_timestamp(DrawTimestamp(random));
  }
  record.set_text(layout::kCode2, MakeDigits(random, 2));
  record.set_text(layout::kCode3, MakeDigits(random, 3));
  if (numbers_) {
    std::array<char, 32> scratch{};
    record.set_text(layout::kNumber, numbers_->Next(random, scratch));
  } else {
    record.set_text(layout::kNumber, MakeNumber(random));
  }
  if (optional_code_) {
    // u < share: a share of 1 is every call, of 0 none.
    if (DrawUnit(random) < *optional_code_) record.set_text(layout::kOptCode4, MakeDigits(random, 4));
  } else {
    record.set_text(layout::kOptCode4, MakeOptionalCode(random));
  }
  DrawKindFields(random, kind, record);
}

ScenarioCallSequence::ScenarioCallSequence(const scenario::Scenario& scenario, std::uint32_t seed,
                                           std::uint32_t first_block, std::int64_t total_count)
    : laws_(scenario, seed),
      seed_(seed),
      block_(first_block),
      total_count_(total_count),
      source_(BlockSource(seed, first_block)) {
  StartBlock();
}

void ScenarioCallSequence::StartBlock() {
  call_in_block_ = 0;
  calls_in_block_ = kCallsPerBlock;
  if (!laws_.chronological()) return;
  // The block's share of the law, [low, high) as quantiles: block b's
  // highest time is at most block b + 1's lowest, since both bounds are the
  // same binary64.
  const std::int64_t first = std::int64_t{block_} * kCallsPerBlock;
  const std::int64_t end = std::min(first + kCallsPerBlock, total_count_);
  calls_in_block_ = std::max<std::int64_t>(end - first, 0);
  const double low = static_cast<double>(first) / static_cast<double>(total_count_);
  const double high = static_cast<double>(end) / static_cast<double>(total_count_);
  times_.resize(static_cast<std::size_t>(calls_in_block_));
  for (std::int64_t& time : times_) {
    const double u = std::min(low + DrawUnit(source_) * (high - low), high);
    time = laws_.time()->MillisecondAt(u);
  }
  std::sort(times_.begin(), times_.end());
}

void ScenarioCallSequence::Next(CallRecord& record) {
  if (call_in_block_ == calls_in_block_) {
    source_ = BlockSource(seed_, ++block_);
    StartBlock();
  }
  const std::int64_t call = call_in_block_++;
  // The first call of a block is never a duplicate, so that a block (and a
  // part) is made without the one before it.
  if (call > 0 && laws_.duplicates() > 0 && DrawUnit(source_) < laws_.duplicates()) return;
  std::optional<std::int64_t> time;
  if (laws_.chronological()) time = times_[static_cast<std::size_t>(call)];
  laws_.Synthesize(source_, time, record);
}

}  // namespace kolvento
