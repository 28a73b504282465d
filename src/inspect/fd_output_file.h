#pragma once

#include "platform/file_system.h"

namespace kolvento {

// The standard output or error as an OutputFile, so that an export goes
// through the same interface whether it ends up in a file or a pipe. Closing
// or discarding it leaves the descriptor open: it belongs to the process.
class FdOutputFile final : public OutputFile {
 public:
  explicit FdOutputFile(int fd) : fd_(fd) {}

  Status Write(std::span<const std::uint8_t> bytes) override;
  Status Close() override { return Status::Ok(); }
  void Discard() override {}

 private:
  int fd_;
};

}  // namespace kolvento
