#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/status.h"

namespace kolvento {

// How much is gathered before one write: large enough that a file costs one
// system call per MiB, whatever the size of the pieces it is handed.
inline constexpr std::size_t kGatheredWriteBytes = std::size_t{1} << 20;

// Collects the pieces handed to a real output file into writes of
// kGatheredWriteBytes, so that a run's small writes (a 512-byte record, a
// 20-byte header piece) cost no system call each. What it holds goes to
// `write_all` when it is full and at Flush(); a failure of either is the
// failure of the write or the flush that caused it. For any implementation of
// the file-system seam: `write_all` writes all it is given, or fails.
class GatheredWrites {
 public:
  using WriteAll = std::function<Status(std::span<const std::uint8_t>)>;
  explicit GatheredWrites(WriteAll write_all);

  Status Write(std::span<const std::uint8_t> bytes);
  // Writes what is held.
  Status Flush();
  // Forgets what is held, for a file that is being abandoned.
  void Drop() { held_ = 0; }

 private:
  WriteAll write_all_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // allocated at the first write
  std::size_t held_ = 0;
};

}  // namespace kolvento
