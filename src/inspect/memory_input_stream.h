#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "inspect/input_stream.h"

namespace kolvento {

// A call file held in memory, for tests and the fuzzer. It can hand out
// fewer bytes per read than asked for, to shake out code that assumes whole
// chunks, and can fail at a given offset like a disk with a bad sector.
class MemoryInputStream final : public InputStream {
 public:
  // `bytes` must outlive the stream.
  explicit MemoryInputStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  ReadResult Read(std::span<std::uint8_t> buffer) override;

  std::size_t max_read = SIZE_MAX;     // at most this many bytes per Read
  std::optional<std::size_t> fail_at;  // a Read that reaches this offset fails
  std::size_t largest_request = 0;     // the largest buffer any Read was given

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace kolvento
