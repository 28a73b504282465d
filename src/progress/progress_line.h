#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kolvento {

// What a progress line counts.
enum class ProgressUnit {
  kCalls,  // "420000/1000000  81234 calls/s"
  kBytes,  // "420/1000 MB  81 MB/s", in millions of bytes
};

// The progress line drawn on a terminal after `done` of `total`, made in
// `elapsed` since the start, in at most `columns` - 1 characters (the last
// column stays free: a character there leaves some terminals about to wrap):
//   [################........................]  42% 420000/1000000  81234 rozmów/s  zostało 0:00:07
// The rate is the average so far; the rate and the time left appear once
// something is done and some time has passed. A narrow terminal shortens the
// bar (40 wide at most, 10 at least), then drops the rate, then the time
// left, then the bar; the counts go last. `total` is at least 1.
std::string ProgressLine(std::int64_t done, std::int64_t total, std::chrono::duration<double> elapsed, int columns,
                         ProgressUnit unit = ProgressUnit::kCalls);

// The width assumed when a terminal does not tell its own.
inline constexpr int kDefaultTerminalColumns = 80;

}  // namespace kolvento
