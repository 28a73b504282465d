/*
 * Compares ProgressLine's output with exact strings: with room to spare, then on narrowing
 * terminals, then counting bytes. The elapsed time is passed in, so no clock affects the results.
 * The expected lines have English words and ungrouped digits, and match only where messages and
 * numbers are formatted that way.
 */
#include "progress/progress_line.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

using Seconds = std::chrono::duration<double>;

// On a terminal wide enough for all of it.
constexpr int kWide = 200;

TEST(ProgressLineTest, ShowsCallsRateAndTimeLeft) {
  struct Case {
    const char* comment;
    std::int64_t done, total;
    double elapsed;
    const char* line;
  };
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
  // For 999 of 1000 the bar fills 999 * 40 / 1000 = 39 cells, and the 1/999 s left rounds up to 1
  // s.
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(c.done, c.total, Seconds(c.elapsed), kWide), c.line) << c.comment;
  }
}

// A billion calls, a tenth done in 50 s: the line is 83 characters at full
// width, and gives way piece by piece as the terminal narrows.
TEST(ProgressLineTest, FitsTheTerminalLeavingItsLastColumnFree) {
  struct Case {
    const char* comment;
    int columns;
    const char* line;
  };
  const Case cases[] = {
      {"80 columns: the bar shrinks to 20", 80,
       "[##..................]  10% 100000000/1000000000  2000000 calls/s  0:07:30 left"},
      {"the bar at its narrowest", 70, "[#.........]  10% 100000000/1000000000  2000000 calls/s  0:07:30 left"},
      {"one column less: the rate goes, the bar widens again", 69,
       "[##........................]  10% 100000000/1000000000  0:07:30 left"},
      {"then the time left", 50, "[##...................]  10% 100000000/1000000000"},
      {"then the bar", 38, " 10% 100000000/1000000000"},
      {"and the counts are cut last", 12, " 10% 100000"},
  };
  // At 80 columns 79 are usable: the text takes 57 and the brackets 2, so the bar gets 20. At 69
  // it would get 9, under the minimum of 10, so the rate's 17 characters go and the bar grows to
  // 26.
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressLine(100'000'000, 1'000'000'000, Seconds(50.0), c.columns), c.line) << c.comment;
  }
  // Tries every width, so also those where a piece drops out; at 1 column the line must be empty.
  // Bytes equal characters here because the line is ASCII.
  for (int columns = 1; columns <= kWide; ++columns) {
    const std::string line = ProgressLine(123'456'789, 1'000'000'000, Seconds(75.0), columns);
    EXPECT_LT(line.size(), static_cast<std::size_t>(columns)) << columns << " columns: " << line;
  }
}

TEST(ProgressLineTest, CountsBytesInMegabytes) {
  // 2.5 billion bytes in 10 s is 250 MB/s, so the remaining 7.5 billion take 30 s.
  EXPECT_EQ(ProgressLine(2'500'000'000, 10'000'000'000, Seconds(10.0), kWide, ProgressUnit::kBytes),
            "[##########..............................]  25% 2500/10000 MB  250 MB/s  0:00:30 left");
}

}  // namespace
}  // namespace kolvento
