#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "synthesis/generated_calls.h"

namespace kolvento::test {

// Streams too large to keep (70001 calls with recordings are 2.3 GB) are
// folded into a digest as they are read: one digest over several streams,
// read in turn, is the digest of their concatenation. Every entry is hashed
// whole; std::hash of a string_view runs in the standard library's own
// optimised code, which keeps the sanitizer build fast too.
struct EntryDigest {
  std::uint64_t value = 0;
  std::uint64_t bytes = 0;
  std::int64_t calls = 0;

  void Add(GeneratedCalls& calls_of_part) {
    while (const auto entry = calls_of_part.NextEntry()) {
      const std::string_view text(reinterpret_cast<const char*>(entry->data()), entry->size());
      value = (value ^ std::hash<std::string_view>{}(text)) * 0x100000001b3u + entry->size();
      bytes += entry->size();
      ++calls;
    }
  }
  bool operator==(const EntryDigest&) const = default;
};

}  // namespace kolvento::test
