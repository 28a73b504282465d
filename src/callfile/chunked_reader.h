#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file_system.h"
#include "platform/page_aligned_buffer.h"
#include "platform/status.h"

namespace kolvento {

// Reads an InputFile through one fixed buffer and keeps the offset of the
// next byte, so the reader of a call file needs the same memory for a file of
// one call as for a file of ten thousand. The buffer starts on a page
// boundary, where the kernel copies into it fastest.
class ChunkedReader {
 public:
  // Few enough reads that their system calls cost little beside the copying
  // (a plain file of a million calls takes 2000), and a chunk small enough to
  // still be in the second-level cache when the checks reach its last bytes.
  static constexpr std::size_t kDefaultChunkSize = std::size_t{256} * 1024;

  // `input` must outlive the reader.
  explicit ChunkedReader(InputFile& input, std::size_t chunk_size = kDefaultChunkSize);
  ChunkedReader(const ChunkedReader&) = delete;
  ChunkedReader& operator=(const ChunkedReader&) = delete;

  // The next up to `max_bytes` bytes of the stream, consumed; empty only at
  // the end of the stream or after a read failure (see status()). The view is
  // valid until the next call.
  std::span<const std::uint8_t> Next(std::size_t max_bytes);

  // Fills `out` from the stream; returns how many bytes it got, fewer than
  // out.size() only at the end or after a failure.
  std::size_t ReadInto(std::span<std::uint8_t> out);

  // Bytes read into the chunk and not yet consumed: as many as Next() gives
  // next without a read, in one view that follows the last it gave.
  std::size_t buffered() const { return end_ - begin_; }

  // Bytes consumed so far: the file offset of the next byte.
  std::uint64_t offset() const { return offset_; }
  // Not ok once a read has failed; the reader then behaves as if at the end.
  const Status& status() const { return status_; }

 private:
  bool Refill();

  InputFile& input_;
  PageAlignedBuffer buffer_;
  std::size_t begin_ = 0;  // unconsumed bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  std::uint64_t offset_ = 0;
  Status status_ = Status::Ok();
};

}  // namespace kolvento
