/*
 * Turns reads of any size into chunks served from one buffer, which is refilled only once all its
 * bytes are consumed.
 */
#include "callfile/chunked_reader.h"

#include <algorithm>

namespace kolvento {

// At least one byte, because a read into an empty buffer would look like the end of the stream.
ChunkedReader::ChunkedReader(InputFile& input, std::size_t chunk_size)
    : input_(input), buffer_(std::max<std::size_t>(chunk_size, 1)) {}

bool ChunkedReader::Refill() {
  // A failure is final: the input is not read again.
  if (!status_.ok()) return false;
  ReadResult result = input_.Read(buffer_.bytes());
  if (!result.status.ok()) {
    status_ = std::move(result.status);
    return false;
  }
  // A stream that claims more than it was given is broken; never trust it
  // past the end of the buffer.
  begin_ = 0;
  end_ = std::min(result.count, buffer_.size());
  return end_ > 0;
}

std::span<const std::uint8_t> ChunkedReader::Next(std::size_t max_bytes) {
  if (max_bytes == 0) return {};
  // Bytes left in the buffer are served first, so a call may return fewer than asked before the
  // end.
  if (begin_ == end_ && !Refill()) return {};
  const std::size_t count = std::min(max_bytes, end_ - begin_);
  const std::span<const std::uint8_t> chunk = buffer_.bytes().subspan(begin_, count);
  begin_ += count;
  offset_ += count;
  return chunk;
}

std::size_t ChunkedReader::ReadInto(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const std::span<const std::uint8_t> chunk = Next(out.size() - filled);
    if (chunk.empty()) break;
    std::copy(chunk.begin(), chunk.end(), out.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += chunk.size();
  }
  return filled;
}

}  // namespace kolvento
