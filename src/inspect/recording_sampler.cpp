#include "inspect/recording_sampler.h"

#include "callfile/alaw.h"
#include "callfile/recording_format.h"

namespace kolvento {

void RecordingSampler::Add(const CallFileEntry& entry) {
  if (recordings_.size() >= count_ || entry.sample_bytes == 0) return;
  recordings_.push_back({entry.index, std::string(entry.record.number()), {}});
  SampledRecording& sampled = recordings_.back();
  sampled.samples.reserve(entry.sample_bytes);
  for (const std::uint8_t code : entry.samples()) sampled.samples.push_back(DecodeALaw(code));
}

}  // namespace kolvento
