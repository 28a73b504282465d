#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/status.h"

namespace kolvento {

// Where a program's bytes go: a new file that replaces the one at its final
// name, or a stream that is already there (standard output, a pipe, a
// device). Every operation reports its own failure; after a failure the
// caller is expected to Discard().
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Writes all of `bytes` or fails; short and interrupted writes are retried,
  // unless a stop was asked for.
  virtual Status Write(std::span<const std::uint8_t> bytes) = 0;
  // The first half of Close(), for outputs that are published together:
  // everything written out and checked, while the final name still holds
  // what it held. Close() after it only publishes. An output that holds
  // nothing back has nothing to do here.
  virtual Status Complete() { return Status::Ok(); }
  // Finishes the output. A replacement is completed and only then takes its
  // final name; a failure here means the final name still holds what it
  // held before. A stream passes on what it still holds.
  virtual Status Close() = 0;
  // Abandons the output. A replacement's temporary file is removed (while
  // its lock is still held) and the final name is left as it was. A stream
  // cannot take back what it has passed on, and forgets the rest.
  virtual void Discard() = 0;
};

struct CreatedFile {
  std::unique_ptr<OutputFile> file;  // null when creation failed
  Status status = Status::Ok();
  bool refused = false;  // the name is not one to write at all: a usage error, not a failure
};

}  // namespace kolvento
