#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/status.h"

namespace kolvento {

struct ReadResult {
  std::size_t count = 0;  // 0 with an ok status: the stream has ended
  Status status = Status::Ok();
};

// The seam through which the inspector reads a call file: one pass, front to
// back, never more than the caller's buffer at a time, so that a file of any
// size is read in the same memory.
class InputStream {
 public:
  virtual ~InputStream() = default;

  // Reads up to buffer.size() bytes. May return fewer than asked for even
  // before the end; only a count of 0 means the end.
  virtual ReadResult Read(std::span<std::uint8_t> buffer) = 0;
};

struct OpenedInput {
  std::unique_ptr<InputStream> stream;  // null when the file cannot be opened
  Status status = Status::Ok();
};

// A file on disk, through POSIX calls.
OpenedInput OpenInputFile(const std::string& path);

// The standard input, which is not closed when the stream goes.
std::unique_ptr<InputStream> StandardInputStream();

}  // namespace kolvento
