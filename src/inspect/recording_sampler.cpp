#include "inspect/recording_sampler.h"

#include "callfile/recording_format.h"

namespace kolvento {

Status RecordingSampler::OnRecord(const Entry& entry) {
  taking_ = recordings_.size() < count_ && entry.sample_bytes > 0;
  if (!taking_) return Status::Ok();
  recordings_.push_back({entry.index, std::string(entry.record.number()), {}});
  recordings_.back().alaw.reserve(entry.sample_bytes);
  header_left_ = kRecordingHeaderSize;
  return Status::Ok();
}

Status RecordingSampler::OnRecordingBytes(std::span<const std::uint8_t> bytes) {
  if (!taking_) return Status::Ok();
  // The header comes first, in one piece; the samples after it in any.
  const std::size_t header = std::min<std::size_t>(header_left_, bytes.size());
  header_left_ -= static_cast<std::uint32_t>(header);
  const std::span<const std::uint8_t> samples = bytes.subspan(header);
  recordings_.back().alaw.insert(recordings_.back().alaw.end(), samples.begin(), samples.end());
  return Status::Ok();
}

Status RecordingSampler::OnEntry(const Entry& /*entry*/) {
  taking_ = false;
  return Status::Ok();
}

void RecordingSampler::OnEntryAbandoned() {
  if (taking_) recordings_.pop_back();
  taking_ = false;
}

}  // namespace kolvento
