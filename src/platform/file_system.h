#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/status.h"

namespace kolvento {

// An output file opened for one run. It is the only thing that writes the
// file, and it holds the file locked against other runs until it is closed
// or discarded. Every operation reports its own failure; after a failure the
// caller is expected to Discard().
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Writes all of `bytes` or fails; short and interrupted writes are retried.
  virtual Status Write(std::span<const std::uint8_t> bytes) = 0;
  // Flushes and closes the file, keeping it. A failure here means the file may
  // not be whole.
  virtual Status Close() = 0;
  // Removes the file from its directory and closes it. The file is removed
  // while the lock is still held, so no other run can have opened it meanwhile.
  virtual void Discard() = 0;
};

struct CreatedFile {
  std::unique_ptr<OutputFile> file;  // null when creation failed
  Status status;
};

// The seam through which the program reaches the disk, so that tests can make
// any step fail on purpose.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates `path` anew for reading and writing, shared with no one: an
  // existing file is truncated, but only once this process holds the lock on
  // it, so a file in use by another run is left untouched and reported.
  virtual CreatedFile CreateExclusive(const std::string& path) = 0;
};

// The real file system, through POSIX calls.
FileSystem& PosixFileSystem();

}  // namespace kolvento
