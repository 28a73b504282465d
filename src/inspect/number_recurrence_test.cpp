#include "inspect/number_recurrence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kolvento {
namespace {

// Numbers of every length from 1 to 31, leading zeros and all, some calling
// many times: counted exactly, as a plain map counts them.
TEST(NumberRecurrenceTest, CountsAsAMapDoesUpToItsExactLimit) {
  std::mt19937 random(5);
  std::map<std::string, std::uint64_t> expected;
  NumberRecurrence recurrence(10);
  for (int i = 0; i < 200000; ++i) {
    const std::size_t length = 1 + random() % 31;
    std::string number(length, '0');
    // Few distinct short numbers, so that they recur.
    for (char& digit : number) digit = static_cast<char>('0' + random() % (length < 4 ? 3 : 10));
    ++expected[number];
    recurrence.Add(number);
  }
  EXPECT_TRUE(recurrence.exact());
  EXPECT_EQ(recurrence.distinct(), expected.size());

  std::map<std::uint64_t, std::uint64_t> histogram;
  for (const auto& [number, calls] : expected) ++histogram[calls];
  EXPECT_EQ(recurrence.CallsPerNumber(), histogram);
  std::vector<std::pair<std::uint64_t, std::string>> by_calls;
  by_calls.reserve(expected.size());
  for (const auto& [number, calls] : expected) by_calls.emplace_back(calls, number);
  std::sort(by_calls.begin(), by_calls.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  const std::vector<NumberRecurrence::Caller> top = recurrence.Top().callers;
  ASSERT_EQ(top.size(), 10U);
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].number, by_calls[i].second) << i;
    EXPECT_EQ(top[i].calls, by_calls[i].first) << i;
  }
}

// The leaders are kept as the calls come: a number that leads early, is
// overtaken and comes back, and one that climbs from behind end where a
// count at the end puts them.
TEST(NumberRecurrenceTest, LeadersFollowTheCallsAsTheyCome) {
  NumberRecurrence recurrence(3);
  for (int i = 0; i < 5; ++i) recurrence.Add("111");                          // leads early
  for (int i = 0; i < 60; ++i) recurrence.Add(std::to_string(200 + i % 10));  // ten of 6 calls: "111" leaves
  for (int i = 0; i < 9; ++i) recurrence.Add("999");                          // from nowhere to the top
  for (int i = 0; i < 3; ++i) recurrence.Add("111");                          // back with 8 calls
  for (int i = 0; i < 2; ++i) recurrence.Add("205");  // 8 calls too, from behind; sorts after "111"
  const std::vector<NumberRecurrence::Caller> top = recurrence.Top().callers;
  ASSERT_EQ(top.size(), 3U);
  EXPECT_EQ(top[0].number, "999");
  EXPECT_EQ(top[0].calls, 9U);
  EXPECT_EQ(top[1].number, "111");
  EXPECT_EQ(top[1].calls, 8U);
  EXPECT_EQ(top[2].number, "205");
  EXPECT_EQ(top[2].calls, 8U);
}

// Where calls tie, the top callers are the numbers that sort first as text,
// whatever their lengths ("1" < "10" < "19" < "2"), also when the tie runs
// through every number held.
TEST(NumberRecurrenceTest, TiesGoToTheNumbersThatSortFirstAsText) {
  NumberRecurrence recurrence(8);
  const std::vector<std::string> numbers = {
      "2", "19", "10", "1", "0", "00", "0000000000000000009", "20", "3", "1234567890123456789012345678901", "100"};
  for (const std::string& number : numbers) recurrence.Add(number);
  for (int i = 0; i < 3; ++i) recurrence.Add("9");
  for (int i = 0; i < 100000; ++i) recurrence.Add(std::to_string(300000 + i));  // once each, after the small ones

  std::vector<std::string> expected = numbers;
  for (int i = 0; i < 100000; ++i) expected.push_back(std::to_string(300000 + i));
  std::sort(expected.begin(), expected.end());
  const std::vector<NumberRecurrence::Caller> top = recurrence.Top().callers;
  ASSERT_EQ(top.size(), 8U);
  EXPECT_EQ(top[0].number, "9");
  EXPECT_EQ(top[0].calls, 3U);
  for (std::size_t i = 1; i < top.size(); ++i) {
    EXPECT_EQ(top[i].number, expected[i - 1]) << i;
    EXPECT_EQ(top[i].calls, 1U) << i;
  }
  EXPECT_EQ(recurrence.CallsPerNumber(), (std::map<std::uint64_t, std::uint64_t>{{1, expected.size()}, {3, 1}}));
}

// The count of how many numbers call how often follows a number past the
// counts kept in an array to those kept in a map, and back down none.
TEST(NumberRecurrenceTest, CountsOfManyCallsAreKeptToo) {
  NumberRecurrence recurrence;
  for (int i = 0; i < 5000; ++i) recurrence.Add("48600100200");
  for (int i = 0; i < 4096; ++i) recurrence.Add("12");
  for (int i = 0; i < 4095; ++i) recurrence.Add("13");
  recurrence.Add("14");
  EXPECT_EQ(recurrence.CallsPerNumber(),
            (std::map<std::uint64_t, std::uint64_t>{{1, 1}, {4095, 1}, {4096, 1}, {5000, 1}}));
}

// Past 2^20 distinct numbers the newcomers go to the sketch, which still
// finds the one that calls most, its count at most the sketch's error high.
TEST(NumberRecurrenceTest, BeyondItsLimitTheSketchFindsTheHeaviestCaller) {
  NumberRecurrence recurrence(1);
  const std::size_t limit = NumberRecurrence::kExactNumbers;
  for (std::size_t i = 0; i < limit; ++i) recurrence.Add(std::to_string(1000000000 + i));
  EXPECT_TRUE(recurrence.exact());
  for (int i = 0; i < 20000; ++i) {
    recurrence.Add(std::to_string(5000000000 + i));  // each once, past the limit
    if (i % 4 == 0) recurrence.Add("48600100200");   // 5000 times
  }
  EXPECT_FALSE(recurrence.exact());
  EXPECT_EQ(recurrence.distinct(), limit);
  const NumberRecurrence::TopCallers top = recurrence.Top();
  ASSERT_EQ(top.callers.size(), 1U);
  EXPECT_EQ(top.callers[0].number, "48600100200");
  EXPECT_GE(top.callers[0].calls, 5000U);
  EXPECT_LE(top.callers[0].at_least, 5000U);
  EXPECT_LE(top.callers[0].calls, 5000U + 25000U / NumberRecurrence::kSketchCounters);
  ASSERT_TRUE(top.others_at_most);
  EXPECT_LT(*top.others_at_most, top.callers[0].at_least);
}

// Past a small exact limit, with few counters, streams of each kind: what
// Top tells holds of the true counts. Each number it names calls from its
// least to its most, more than any number it leaves out may, and no number
// left out calls more than it says; the numbers it names are the ones that
// call most. A stream of numbers that each call once after a leader counted
// exactly gave every counter's inherited count as a number's calls, above
// the leader's.
TEST(NumberRecurrenceTest, PastTheExactLimitTopTellsOnlyWhatIsSure) {
  struct Case {
    std::string_view what;
    std::size_t exact;
    std::size_t counters;
    std::vector<std::string> calls;
    std::size_t sure;  // how many numbers Top must name
  };
  const auto many = [](std::string_view prefix, int count) {
    std::vector<std::string> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) numbers.push_back(std::string(prefix) + std::to_string(100000 + i));
    return numbers;
  };
  std::vector<Case> cases;
  {  // a leader held exactly, 32 calls; then 2000 numbers of one call each over 10 counters
    Case c{"singletons past the limit", 100, 10, many("5", 99), 0};
    for (int i = 0; i < 31; ++i) c.calls.emplace_back("19668");
    c.calls.insert(c.calls.begin(), "19668");
    const std::vector<std::string> beyond = many("7", 2000);
    c.calls.insert(c.calls.end(), beyond.begin(), beyond.end());
    cases.push_back(c);
  }
  {  // the same, and a number past the limit that calls every third call: sure, with its bounds
    Case c{"a heavy caller past the limit", 100, 10, many("5", 100), 1};
    const std::vector<std::string> beyond = many("7", 3000);
    for (std::size_t i = 0; i < beyond.size(); ++i) {
      c.calls.push_back(beyond[i]);
      if (i % 3 == 0) c.calls.emplace_back("48600100200");
    }
    cases.push_back(c);
  }
  {  // a leader held exactly that calls more than any counter can hold: sure
    Case c{"a leader above the sketch", 50, 10, many("5", 49), 1};
    for (int i = 0; i < 500; ++i) c.calls.emplace_back("19668");
    const std::vector<std::string> beyond = many("7", 1000);
    c.calls.insert(c.calls.end(), beyond.begin(), beyond.end());
    cases.push_back(c);
  }
  {  // counters never all taken: the numbers past the limit are counted exactly
    Case c{"the sketch not full", 20, 50, many("5", 20), 3};
    for (const std::string_view n : {"11", "11", "11", "22", "22", "33", "33", "33", "33", "44"})
      c.calls.emplace_back(n);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    NumberRecurrence recurrence(3, {c.exact, c.counters});
    std::map<std::string, std::uint64_t> truth;
    for (const std::string& number : c.calls) {
      recurrence.Add(number);
      ++truth[number];
    }
    ASSERT_FALSE(recurrence.exact()) << c.what;
    EXPECT_EQ(recurrence.distinct(), c.exact) << c.what;
    const NumberRecurrence::TopCallers top = recurrence.Top();
    ASSERT_TRUE(top.others_at_most) << c.what;
    EXPECT_EQ(top.callers.size(), c.sure) << c.what;
    std::set<std::string> named;
    for (const NumberRecurrence::Caller& caller : top.callers) {
      named.insert(caller.number);
      EXPECT_LE(caller.at_least, truth[caller.number]) << c.what << ": " << caller.number;
      EXPECT_GE(caller.calls, truth[caller.number]) << c.what << ": " << caller.number;
      EXPECT_GT(caller.at_least, *top.others_at_most) << c.what << ": " << caller.number;
    }
    std::uint64_t most_left_out = 0;
    for (const auto& [number, calls] : truth) {
      if (!named.contains(number)) most_left_out = std::max(most_left_out, calls);
    }
    EXPECT_LE(most_left_out, *top.others_at_most) << c.what;
    for (const std::string& number : named) {
      EXPECT_GT(truth[number], most_left_out) << c.what << ": " << number << " is not among those that call most";
    }
  }
}

}  // namespace
}  // namespace kolvento
