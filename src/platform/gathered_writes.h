#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/status.h"

namespace kolvento::posix {

// How much is gathered before one write(): large enough that a file costs
// one system call per MiB, whatever the size of the pieces it is handed.
inline constexpr std::size_t kGatheredWriteBytes = std::size_t{1} << 20;

// Collects the pieces handed to a real output file into writes of
// kGatheredWriteBytes, so that the run's small writes (a 512-byte record, a
// 20-byte header piece) cost no system call each. What it holds reaches the
// descriptor when it is full and at Flush(); a failure of either is the
// failure of the write or the close that caused it. The descriptor is the
// owner's.
class GatheredWrites {
 public:
  GatheredWrites(int fd, std::string name);

  Status Write(std::span<const std::uint8_t> bytes);
  // Writes what is held. Called before the file is closed.
  Status Flush();
  // Forgets what is held, for a file that is being abandoned.
  void Drop() { held_ = 0; }

 private:
  int fd_;
  std::string name_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // allocated at the first write
  std::size_t held_ = 0;
};

}  // namespace kolvento::posix
