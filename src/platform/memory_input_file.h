#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/file_system.h"

namespace kolvento {

// A file's bytes held in memory, for tests and the fuzzer. It can hand out
// fewer bytes per read than asked for, to shake out code that assumes whole
// chunks, and can fail at a given offset like a disk with a bad sector.
class MemoryInputFile final : public InputFile {
 public:
  // Reads a copy of `bytes`, as a file once opened keeps its contents.
  explicit MemoryInputFile(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  ReadResult Read(std::span<std::uint8_t> buffer) override;
  // Held like a stored file, so it can be read again.
  bool CanRewind() const override { return rewindable; }
  Status Rewind() override {
    if (!rewindable) return InputFile::Rewind();
    position_ = 0;
    return Status::Ok();
  }
  std::optional<std::uint64_t> Size() const override {
    if (!rewindable) return std::nullopt;
    return bytes_.size();
  }

  bool rewindable = true;  // false: behaves like a pipe

  std::size_t max_read = SIZE_MAX;     // at most this many bytes per Read
  std::optional<std::size_t> fail_at;  // a Read that reaches this offset fails
  std::size_t largest_request = 0;     // the largest buffer any Read was given

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace kolvento
