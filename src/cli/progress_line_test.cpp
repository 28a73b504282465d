/*
 * Compares whole ProgressLine strings for fixed counts and elapsed times, so the bar, percentage,
 * rate and time left are pinned together, spacing included.
 */
#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace kolvento::cli {
namespace {

using Seconds = std::chrono::duration<double>;

TEST(ProgressLineTest, ShowsCallsRateAndTimeLeft) {
  struct Case {
    const char* comment;
    std::int64_t done, total;
    double elapsed;
    const char* line;
  };
  // The second row traces as 250 * 40 / 1000 = 10 marks, 250 / 2 = 125 calls a second and 750 /
  // 125 = 6 seconds left. In the fourth, 1 / 999 of a second is left and shows as a full second.
  const Case cases[] = {
      {"nothing done yet: no rate to tell", 0, 1000, 0.0, "[........................................]   0% 0/1000"},
      {"a quarter in 2 s: 6 s left", 250, 1000, 2.0,
       "[##########..............................]  25% 250/1000  125 calls/s  0:00:06 left"},
      {"a billion calls: hours left, counts in full", 1'000'000, 1'000'000'000, 10.0,
       "[........................................]   0% 1000000/1000000000  100000 calls/s  2:46:30 left"},
      {"time left is rounded up, never down to a false zero", 999, 1000, 1.0,
       "[#######################################.]  99% 999/1000  999 calls/s  0:00:01 left"},
      {"done", 1000, 1000, 4.0, "[########################################] 100% 1000/1000  250 calls/s  0:00:00 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(c.done, c.total, Seconds(c.elapsed)), c.line) << c.comment;
  }
}

}  // namespace
}  // namespace kolvento::cli
