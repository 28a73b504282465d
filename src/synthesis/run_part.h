#pragma once

#include <cstdint>

namespace kolvento {

// Part K of N of a run: several processes, or machines, each make one part of
// the same file, and the parts written one after another are that file.
struct RunPart {
  std::int64_t index = 1;  // K, 1..count
  std::int64_t count = 1;  // N, at least 1
};

// Calls first..end-1 of a run, counted from 0.
struct CallRange {
  std::int64_t first = 0;
  std::int64_t end = 0;

  std::int64_t size() const { return end - first; }
};

// The calls part K of N makes of a run of `calls` calls. The run's B blocks
// of calls are shared out whole: part K makes blocks floor(B·(K-1)/N) to
// floor(B·K/N) - 1, so the parts follow one another without gap or overlap,
// differ in size by at most a block, and a part may have no block at all
// when N > B.
CallRange CallsOfPart(std::int64_t calls, RunPart part);

}  // namespace kolvento
