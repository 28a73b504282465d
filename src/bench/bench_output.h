#pragma once

#include <filesystem>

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

}  // namespace kolvento::bench
