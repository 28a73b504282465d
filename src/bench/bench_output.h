#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "callfile/output_mode.h"
#include "platform/file_system.h"
#include "platform/replacement.h"
#include "synthesis/generated_calls.h"

namespace kolvento::bench {

// Where the benchmarks write, beside the build: bench-output/ in the
// directory they run from, made on first use.
inline const std::filesystem::path& OutputDirectory() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path path = std::filesystem::current_path() / "bench-output";
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

// The call file of `count` calls that `seed` makes, at `path` (made unless it
// is there already): what a benchmark reads.
inline std::filesystem::path GeneratedCallFile(const std::filesystem::path& path, OutputMode mode, std::int64_t count,
                                               std::uint32_t seed = 1) {
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(path.parent_path());
  CreatedFile created = CreateReplacement(SystemFileSystem(), path.string());
  if (!created.file) throw std::runtime_error(created.status.message());
  GeneratedCalls calls(seed, mode, {0, count});
  std::vector<std::uint8_t> piece(std::size_t{1} << 20);
  for (ReadResult read = calls.Read(piece); read.count > 0; read = calls.Read(piece)) {
    if (Status written = created.file->Write(std::span(piece.data(), read.count)); !written.ok()) {
      throw std::runtime_error(written.message());
    }
  }
  if (Status closed = created.file->Close(); !closed.ok()) throw std::runtime_error(closed.message());
  // Written back before any timing starts, so that the disk's work on it
  // does not slow whatever runs first.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return path;
}

}  // namespace kolvento::bench
