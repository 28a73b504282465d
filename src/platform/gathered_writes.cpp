#include "platform/gathered_writes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kolvento {

GatheredWrites::GatheredWrites(WriteAll write_all) : write_all_(std::move(write_all)) {}

Status GatheredWrites::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // A piece as large as the buffer, with nothing held before it, goes out
    // as it is: copying it would only cost time.
    if (held_ == 0 && bytes.size() >= kGatheredWriteBytes) return write_all_(bytes);
    // Not zeroed first: only the pages a write reaches are touched, so a
    // small file costs a few page faults rather than the whole buffer's.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kGatheredWriteBytes);
    const std::size_t taken = std::min(bytes.size(), kGatheredWriteBytes - held_);
    std::memcpy(buffer_.get() + held_, bytes.data(), taken);
    held_ += taken;
    bytes = bytes.subspan(taken);
    if (held_ == kGatheredWriteBytes) {
      if (Status flushed = Flush(); !flushed.ok()) return flushed;
    }
  }
  return Status::Ok();
}

Status GatheredWrites::Flush() {
  const std::size_t held = std::exchange(held_, 0);
  if (held == 0) return Status::Ok();
  return write_all_(std::span(buffer_.get(), held));
}

}  // namespace kolvento
