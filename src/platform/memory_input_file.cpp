/*
 * Serves reads from a byte vector, advancing a position by what each read hands out.
 */
#include "platform/memory_input_file.h"

#include <algorithm>
#include <string>

namespace kolvento {

ReadResult MemoryInputFile::Read(std::span<std::uint8_t> buffer) {
  largest_request = std::max(largest_request, buffer.size());
  std::size_t count = std::min({buffer.size(), max_read, bytes_.size() - position_});
  if (fail_at && position_ + count > *fail_at) {
    if (position_ >= *fail_at) {
      return {0, Status::Error("read at offset " + std::to_string(position_) + ": injected failure")};
    }
    // With fail_at 10, position 8 and count 4, this read gives 2 bytes and the next non-empty one
    // fails.
    count = *fail_at - position_;
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
  position_ += count;
  return {count, Status::Ok()};
}

}  // namespace kolvento
