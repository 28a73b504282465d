#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kolvento::cli {

// The progress line drawn on a terminal after `done` of `total` calls, made
// in `elapsed` since the first call:
//   [################........................]  42% 420000/1000000  81234 rozmów/s  zostało 0:00:07
// The rate is the average so far; the rate and the time left appear once a
// call is done and some time has passed. `total` is at least 1.
std::string ProgressLine(std::int64_t done, std::int64_t total, std::chrono::duration<double> elapsed);

}  // namespace kolvento::cli
