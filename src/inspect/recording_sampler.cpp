/*
 * Copies the number and samples of entries that have sample bytes, until the requested count is
 * reached.
 */
#include "inspect/recording_sampler.h"

namespace kolvento {

void RecordingSampler::Add(const CallFileEntry& entry) {
  if (recordings_.size() >= count_ || entry.sample_bytes == 0) return;
  const std::span<const std::uint8_t> samples = entry.samples();
  recordings_.push_back({entry.index, std::string(entry.record.number()), {samples.begin(), samples.end()}});
}

}  // namespace kolvento
