#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "callfile/call_file_reader.h"

namespace kolvento {

// A recording taken out of a file for the report: its entry and number, and
// its samples decoded to 16 bits.
struct SampledRecording {
  std::uint64_t entry = 0;  // from 1
  std::string number;
  std::vector<std::int16_t> samples;
};

// Keeps the recordings of the first `count` whole entries that have one;
// passes over the rest without a copy.
class RecordingSampler {
 public:
  explicit RecordingSampler(std::size_t count) : count_(count) {}

  void Add(const CallFileEntry& entry);

  const std::vector<SampledRecording>& recordings() const { return recordings_; }

 private:
  std::size_t count_;
  std::vector<SampledRecording> recordings_;
};

}  // namespace kolvento
