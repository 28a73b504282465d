/*
 * Checks the conformance verdict on files made in memory from a scenario text and a seed, and the
 * helpers around it on their own. Judge is the common path: it makes a file by one scenario, reads
 * it under the rules of another and counts what it reads. Equal scenarios thus probe for false
 * alarms, unequal ones for detection. Find then picks one test out of the verdict by its id. A
 * verdict filled in by hand checks the wording, and plain loops recount what the counter and the
 * tick table work out by shorter ways.
 */
#include "conformance/conformance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "callfile/ole_date.h"
#include "conformance/scenario_rules.h"
#include "platform/memory_input_file.h"
#include "synthesis/weighted_draws.h"
#include "test_support/scenario_file_bytes.h"

namespace kolvento {
namespace {

// With the seed known, this law allows all five tests: it has hours, weekdays, two kinds, two
// patterns and a population. The patterns make numbers of 9 and 13 digits, so they have none in
// common and each keeps its own cell. Replaced finds its places in this text by exact match, so a
// change of a number or a space here must be repeated in the cases that edit it.
constexpr std::string_view kOfficeLaw = R"(
duplicates = 0.01
[time]
from = 2024-01-01
to = 2024-06-30
step = "second"
hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]
weekdays = [10,10,10,10,10,2,1]
order = "chronological"
[kinds]
weights = [50, 50, 0, 0]
[numbers]
patterns = [ { pattern = "#########", weight = 90 }, { pattern = "0048#########", weight = 10 } ]
population = 1000
popularity = "zipf"
zipf_exponent = 1.1
)";

// Changes the first occurrence only. A `from` that is not there fails the test, since the
// unchanged text would otherwise turn a near-miss law into the true one without a word.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The verdict on the calls `made` makes, judged against `judged`.
ConformanceVerdict Judge(const scenario::Scenario& made, const scenario::Scenario& judged, std::uint32_t seed,
                         std::int64_t count, bool seed_known = true) {
  const std::vector<std::uint8_t> bytes = test::ScenarioFileBytes(made, seed, OutputMode::kPlain, count);
  std::optional<PopulationIndex> population;
  // The members are drawn from the law the file is judged by, not the one that made it. Without
  // the seed, or with population 0, no index exists and a null pointer goes to the rules and the
  // counter.
  if (seed_known && judged.numbers && judged.numbers->population > 0) population.emplace(*judged.numbers, seed);
  const PopulationIndex* index = population ? &*population : nullptr;
  ScenarioRules rules(judged, index);
  // The counter keeps a reference to the scenario and a pointer to the index, so both must live
  // until the verdict is taken.
  ConformanceCounter counter(judged, index);
  MemoryInputFile input(bytes);
  CallFileReader reader(input, &rules);
  while (const CallFileEntry* entry = reader.Next()) counter.Add(*entry);
  const ReadOutcome& read = reader.outcome();
  // A file made by a near-miss law must still be valid under the judged scenario's rules, or the
  // verdict could rest on only a part of its calls.
  EXPECT_EQ(read.end, ReadEnd::kValid) << (read.violation ? DescribeViolation(*read.violation) : "");
  return counter.Verdict(OutputMode::kPlain);
}

// Returns a reference into the verdict, which must outlive its use. The fallback is static so that
// the reference stays valid after a missing test has been reported.
const ConformanceTest& Find(const ConformanceVerdict& verdict, ConformanceTestId id) {
  for (const ConformanceTest& test : verdict.tests) {
    if (test.id == id) return test;
  }
  static const ConformanceTest kNone{};
  ADD_FAILURE() << "no test " << ConformanceTestIdText(id);
  return kNone;
}

TEST(ConformanceTest, TheTrueLawConformsWithEveryTestMade) {
  const scenario::Scenario law = test::ScenarioOf(kOfficeLaw);
  const ConformanceVerdict verdict = Judge(law, law, 11, 100000);
  EXPECT_TRUE(verdict.conforms()) << DescribeConformance(verdict);
  EXPECT_EQ(verdict.tested, 5);
  EXPECT_EQ(verdict.calls + verdict.duplicates, 100000U);
  // With independent draws at 0.01 the standard deviation is about 31, so a margin of 150 is more
  // than four of them.
  EXPECT_NEAR(static_cast<double>(verdict.duplicates), 1000, 150);  // 1 %
  // 0.001 over five tests made is 0.0002 for each.
  EXPECT_DOUBLE_EQ(verdict.threshold, kConformanceFalseAlarmRate / 5);
}

// The popularity test, which goes through a million members cell by cell,
// is the chi-square of Pooled's cells of each pattern's member counts, the
// statistics and degrees summed, to the last bit: a Zipf law and a uniform
// one, and counts from too few calls for two cells in a pattern to many.
TEST(ConformanceTest, ThePopularityTestIsTheSumOfEachPatternsPooledChiSquare) {
  const std::string uniform = Replaced(std::string(kOfficeLaw), "popularity = \"zipf\"", "popularity = \"uniform\"");
  for (const std::string_view text : {kOfficeLaw, std::string_view(uniform)}) {
    const scenario::Scenario law = test::ScenarioOf(text);
    const PopulationIndex population(*law.numbers, 11);
    for (const std::int64_t count : {20, 1700, 3000, 4100, 100000}) {
      const std::vector<std::uint8_t> bytes = test::ScenarioFileBytes(law, 11, OutputMode::kPlain, count);
      ConformanceCounter counter(law, &population);
      std::vector<std::vector<std::int64_t>> counts(population.pattern_count());
      // One zero for each member, so that those who never call still enter the test as cells.
      for (std::size_t p = 0; p < counts.size(); ++p) counts[p].assign(population.members_of(p), 0);
      ScenarioRules rules(law, &population);
      MemoryInputFile input(bytes);
      CallFileReader reader(input, &rules);
      std::optional<CallRecord> previous;
      while (const CallFileEntry* entry = reader.Next()) {
        counter.Add(*entry);
        // Leaves out duplicates as the counter does: an entry equal byte for byte to the one
        // before is not counted, so in a run of three equal entries only the first is.
        if (previous && std::ranges::equal(previous->bytes(), entry->record.bytes())) continue;
        previous = entry->record;
        if (const auto place = population.Find(entry->record.number())) ++counts[place->pattern][place->rank];
      }
      double statistic = 0;
      int degrees = 0;
      for (const std::vector<std::int64_t>& observed : counts) {
        const auto calls = static_cast<double>(std::accumulate(observed.begin(), observed.end(), std::int64_t{0}));
        std::vector<double> expected(observed.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
          // Ranks start at 0 here while the power law starts at 1, hence the added 1. The weights
          // need no common scale, because they are divided by their total below.
          expected[r] = law.numbers->popularity == scenario::Popularity::kZipf
                            ? InversePower(static_cast<std::int64_t>(r) + 1, law.numbers->zipf_exponent)
                            : 1.0;
        }
        const double total = std::accumulate(expected.begin(), expected.end(), 0.0);
        // Scaled to the calls this pattern received, not to those of the file, so the shares
        // between the patterns have no influence on this test.
        for (double& e : expected) e = calls * e / total;
        const PooledCells pooled = Pooled(observed, expected);
        // A pattern with too few calls to compare adds neither statistic nor degrees, and the
        // other one can still carry the test.
        if (const std::optional<ChiSquare> part = ChiSquareOfCounts(pooled.observed, pooled.expected)) {
          statistic += part->statistic;
          degrees += part->degrees;
        }
      }
      ASSERT_EQ(reader.outcome().end, ReadEnd::kValid) << "count " << count;
      const ConformanceVerdict verdict = counter.Verdict(OutputMode::kPlain);
      const ConformanceTest& popularity = Find(verdict, ConformanceTestId::kPopularity);
      const std::optional<ChiSquare> sum = ChiSquareOf(statistic, degrees);
      ASSERT_EQ(popularity.not_tested == NotTested::kTested, sum.has_value()) << "count " << count;
      // Only the run of 20 calls may go untested. Without this check, a test that was never made
      // would pass through the `continue` below unnoticed.
      ASSERT_TRUE(sum.has_value() || count < 1700) << "count " << count << ": nothing was tested";
      if (!sum) continue;
      // Exact equality is meant: the counter has to add up the cells and the patterns in the same
      // order as this loop, since another order can round differently.
      EXPECT_EQ(popularity.result.statistic, sum->statistic) << "count " << count;
      EXPECT_EQ(popularity.result.degrees, sum->degrees) << "count " << count;
      EXPECT_EQ(popularity.result.p_value, sum->p_value) << "count " << count;
    }
  }
}

// The ids are what JSON and the report's page name the tests by: each
// verdict makes one test of each, in their order, under the same text.
TEST(ConformanceTest, EachTestKeepsItsStableId) {
  const scenario::Scenario law = test::ScenarioOf(kOfficeLaw);
  const ConformanceVerdict verdict = Judge(law, law, 11, 10000);
  const std::string_view ids[] = {"kinds", "hours", "weekdays", "patterns", "popularity"};
  // Stops here on a different count, as the loop below indexes both lists by the same number.
  ASSERT_EQ(verdict.tests.size(), std::size(ids));
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_EQ(ConformanceTestIdText(verdict.tests[i].id), ids[i]) << "test " << i;
  }
}

// A law a little off the scenario's, at 100,000 calls, is caught by the
// test of the part that is off.
TEST(ConformanceTest, NearMissLawsAreEachRejectedByTheirOwnTest) {
  struct Case {
    const char* what;
    std::string_view from;
    std::string_view to;
    // The first test below the threshold, in the order of ConformanceTestId. A change must
    // therefore leave the tests before its own passing, not merely fail its own.
    ConformanceTestId failing;
    bool fresh_numbers = false;  // population 0: the shares of the patterns split no population
  };
  // The changes are small but far beyond chance at this size. For the kinds, about 99,000 calls
  // without duplicates give 49,500 expected in each cell against some 54,450 and 44,550 observed,
  // a chi-square near 990 with one degree of freedom. The swapped weekend keeps the weights' sum
  // at 53 and moves only two cells, Saturday from 2/53 to 1/53 and Sunday the other way.
  const Case cases[] = {
      {"hour 9 twice as heavy", "hours = [0,0,0,0,0,0,1,3,8,10,", "hours = [0,0,0,0,0,0,1,3,8,20,",
       ConformanceTestId::kHours},
      {"kinds 55 to 45", "weights = [50, 50, 0, 0]", "weights = [55, 45, 0, 0]", ConformanceTestId::kKinds},
      {"zipf 1.3", "zipf_exponent = 1.1", "zipf_exponent = 1.3", ConformanceTestId::kPopularity},
      {"weekend days swapped", "weekdays = [10,10,10,10,10,2,1]", "weekdays = [10,10,10,10,10,1,2]",
       ConformanceTestId::kWeekdays},
      {"patterns 85 to 15", "weight = 90 }, { pattern = \"0048#########\", weight = 10",
       "weight = 85 }, { pattern = \"0048#########\", weight = 15", ConformanceTestId::kPatterns, true},
  };
  for (const Case& c : cases) {
    // Population 0 goes into both the judged and the making law. It also takes the popularity test
    // away, which leaves four tests at 0.001 / 4 = 0.00025 each.
    const std::string law = c.fresh_numbers ? Replaced(std::string(kOfficeLaw), "population = 1000", "population = 0")
                                            : std::string(kOfficeLaw);
    const scenario::Scenario judged = test::ScenarioOf(law);
    const scenario::Scenario made = test::ScenarioOf(Replaced(law, c.from, c.to));
    const ConformanceVerdict verdict = Judge(made, judged, 23, 100000);
    ASSERT_FALSE(verdict.conforms()) << c.what << "\n" << DescribeConformance(verdict);
    EXPECT_EQ(verdict.tests[*verdict.failing].id, c.failing) << c.what << "\n" << DescribeConformance(verdict);
  }
}

// Over 200 seeds of the true law, the share of false alarms is the stated
// rate: with a rate of 0.001, four or more of 200 would happen by chance
// less than once in 15,000 times.
TEST(ConformanceTest, FalseAlarmsOverManySeedsStayWithinTheirBinomialBound) {
  // At the stated rate 200 files give 0.2 false alarms on average, so the limit of 3 leaves ample
  // room for chance. The seeds are a fixed range, which lets a failure be run again.
  const scenario::Scenario law = test::ScenarioOf(kOfficeLaw);
  int false_alarms = 0;
  int all_made = 0;
  for (std::uint32_t seed = 1000; seed < 1200; ++seed) {
    const ConformanceVerdict verdict = Judge(law, law, seed, 10000);
    false_alarms += !verdict.conforms();
    // Counted so that a low number of alarms cannot come from tests that were left out.
    all_made += verdict.tested == 5;
  }
  EXPECT_LE(false_alarms, 3);
  EXPECT_EQ(all_made, 200);
}

TEST(ConformanceTest, WhatCannotBeTestedIsSaidAndNeverConforms) {
  const scenario::Scenario law = test::ScenarioOf(kOfficeLaw);
  // Without the seed only the popularity test drops out, as the other four need no members.
  const ConformanceVerdict unseeded = Judge(law, law, 5, 5000, /*seed_known=*/false);
  EXPECT_EQ(Find(unseeded, ConformanceTestId::kPopularity).not_tested, NotTested::kSeedUnknown);
  EXPECT_EQ(unseeded.tested, 4);

  // A single possible kind leaves one cell, and with no [time] or [numbers] nothing else can be
  // compared either. The verdict must then not conform, although no test failed.
  const scenario::Scenario kinds_only = test::ScenarioOf("[kinds]\nweights = [1, 0, 0, 0]\n");
  const ConformanceVerdict nothing = Judge(kinds_only, kinds_only, 5, 1000);
  EXPECT_EQ(Find(nothing, ConformanceTestId::kKinds).not_tested, NotTested::kFewerThanTwoCells);
  EXPECT_EQ(Find(nothing, ConformanceTestId::kHours).not_tested, NotTested::kNoTimeLaw);
  EXPECT_EQ(Find(nothing, ConformanceTestId::kPatterns).not_tested, NotTested::kNoNumberLaw);
  EXPECT_EQ(nothing.tested, 0);
  EXPECT_FALSE(nothing.conforms());

  const scenario::Scenario fresh = test::ScenarioOf("[numbers]\npatterns = [{ pattern = \"#########\" }]\n");
  // A [numbers] without a population line counts as population 0. The verdict is a temporary that
  // lives to the end of the comparison, so Find's reference into it is still valid.
  EXPECT_EQ(Find(Judge(fresh, fresh, 5, 1000), ConformanceTestId::kPopularity).not_tested, NotTested::kNoPopulation);
}

// Every test made stands on numbers: a finite statistic of 0 or more, at
// least one degree, a p-value from 0 to 1.
void ExpectNumbers(const ConformanceVerdict& verdict, const char* what) {
  for (const ConformanceTest& test : verdict.tests) {
    if (test.not_tested != NotTested::kTested) continue;
    EXPECT_TRUE(std::isfinite(test.result.statistic) && test.result.statistic >= 0)
        << what << ", " << ConformanceTestIdText(test.id) << ": statistic " << test.result.statistic;
    EXPECT_GE(test.result.degrees, 1) << what << ", " << ConformanceTestIdText(test.id);
    // A NaN fails both comparisons, so a p-value from 0 / 0 is caught here as well.
    EXPECT_TRUE(test.result.p_value >= 0 && test.result.p_value <= 1)
        << what << ", " << ConformanceTestIdText(test.id) << ": p " << test.result.p_value;
  }
}

// A law that leaves no cell possible expects 0 / 0 of each: that is no
// test, never one that passes.
TEST(ConformanceTest, ALawThatLeavesNoCellIsNotTestedAndNeverConforms) {
  // Kinds 2 and 3 alone, in a file with recordings, which leaves them out.
  const scenario::Scenario left_out = test::ScenarioOf("recordings = true\n[kinds]\nweights = [0, 0, 1, 1]\n");
  // No entry is added: the law and the format alone decide which cells are possible. The format
  // matters, since it is the recordings that rule out kinds 2 and 3.
  const ConformanceVerdict empty = ConformanceCounter(left_out, nullptr).Verdict(OutputMode::kWithRecordings);
  EXPECT_EQ(Find(empty, ConformanceTestId::kKinds).not_tested, NotTested::kFewerThanTwoCells)
      << DescribeConformance(empty);
  EXPECT_EQ(empty.tested, 0);
  EXPECT_FALSE(empty.conforms());
  EXPECT_NE(DescribeConformance(empty).find("conformance not tested: no test could be made"), std::string::npos)
      << DescribeConformance(empty);

  // An hour and a weekday whose weights multiply to less than a double
  // holds, as the only ones of the span: the reader refuses such a law, and
  // one that comes by another way still makes no test of its times.
  scenario::Scenario underflowing = test::ScenarioOf("[time]\nfrom = 2024-03-04T00:00:00\nto = 2024-03-04T00:59:00\n");
  // 2024-03-04 is a Monday and the span stays within its first hour, so index 0 of both arrays is
  // the only cell in use. 1e-200 times 1e-200 is 1e-400, which a double rounds to 0, and the
  // expected shares would become 0 / 0. The weights are set after parsing because the reader would
  // refuse them.
  underflowing.time->hours[0] = 1e-200;
  underflowing.time->weekdays[0] = 1e-200;
  const ConformanceVerdict first_tick = Judge(underflowing, underflowing, 3, 10);
  EXPECT_EQ(Find(first_tick, ConformanceTestId::kHours).not_tested, NotTested::kFewerThanTwoCells)
      << DescribeConformance(first_tick);
  EXPECT_EQ(Find(first_tick, ConformanceTestId::kWeekdays).not_tested, NotTested::kFewerThanTwoCells);
  EXPECT_FALSE(first_tick.conforms());
  ExpectNumbers(first_tick, "underflowing weights");

  const scenario::Scenario law = test::ScenarioOf(kOfficeLaw);
  ExpectNumbers(Judge(law, law, 11, 2000), "the office law");
}

// The verdict's words: when a test fails, the degrees of freedom counted as
// the language counts them, and a p-value below what is shown as a bound.
TEST(ConformanceTest, TheWordsSayWhenATestFailsAndWhatThePValuesAre) {
  // conforms() looks only at `tested` and `failing`, so this verdict conforms whatever its
  // p-values say. That lets one text show extreme p-values and the conforming line together.
  ConformanceVerdict verdict;
  verdict.calls = 1000;
  verdict.threshold = kConformanceFalseAlarmRate / 5;
  verdict.tested = 3;
  // Each result is statistic, degrees and p-value. One degree asks for the singular, 0 and the
  // subnormal 1e-310 for the bound, and 1e-150 for a plain number.
  verdict.tests = {{ConformanceTestId::kKinds, NotTested::kTested, {0.5, 1, 0.48}, {}, {}},
                   {ConformanceTestId::kHours, NotTested::kTested, {12.7, 23, 0.958}, {}, {}},
                   {ConformanceTestId::kWeekdays, NotTested::kTested, {1e5, 6, 0}, {}, {}},
                   {ConformanceTestId::kPatterns, NotTested::kTested, {2000, 2, 1e-310}, {}, {}},
                   {ConformanceTestId::kPopularity, NotTested::kTested, {700, 2, 1e-150}, {}, {}}};
  const std::string conforms = DescribeConformance(verdict);
  for (const char* line : {"    kinds: p = 0.48 (chi-square 0.5, 1 degree of freedom)\n",
                           "    hours of the day: p = 0.958 (chi-square 12.7, 23 degrees of freedom)\n",
                           "    days of the week: p < 1e-300 (chi-square 1e+05, 6 degrees of freedom)\n",
                           "    patterns: p < 1e-300 (chi-square 2000, 2 degrees of freedom)\n",
                           "    popularity: p = 1e-150 (chi-square 700, 2 degrees of freedom)\n",
                           "  conforms (a test fails when its p is below 0.0002, for a false-alarm rate of 0.1 %)\n"}) {
    EXPECT_NE(conforms.find(line), std::string::npos) << "no line\n" << line << "in\n" << conforms;
  }
  // An index into `tests`, not an id: entry 2 is the days of the week, which the line must name
  // with its p-value.
  verdict.failing = 2;
  const std::string fails = DescribeConformance(verdict);
  const std::string line =
      "  does not conform: days of the week, p < 1e-300 (a test fails when its p is below 0.0002, for a false-alarm "
      "rate of 0.1 %)\n";
  EXPECT_NE(fails.find(line), std::string::npos) << fails;
  EXPECT_EQ(PValueNumber(0), "< 1e-300");
  // The limit itself is still shown as a number; only what lies below it becomes a bound.
  EXPECT_EQ(PValueNumber(1e-300), "1e-300");
  EXPECT_EQ(PValueNumber(0.0123), "0.0123");
}

// Counted tick by tick over short spans that start and end inside hours.
TEST(ConformanceTest, TicksByWeekdayAndHourAgreeWithCountingEveryTick) {
  // The first span stays inside one hour: 10:17 to 10:42 by the minute is 26 ticks, both ends
  // counted. The second runs past two weeks, so weekdays repeat. The third has 2 ticks on Saturday
  // at 23 h, two full days, and 4 ticks on Tuesday at 0 h. The last starts on day 0 of OLE dates,
  // a Saturday.
  const char* spans[][3] = {
      {"2024-03-01T10:17:00", "2024-03-01T10:42:00", "minute"},
      {"2024-03-01T10:17:00", "2024-03-20T03:05:00", "minute"},
      {"2023-12-30T23:59:58", "2024-01-02T00:00:03", "second"},
      {"1899-12-30T00:00:00", "1900-02-03T12:00:00", "minute"},
  };
  for (const auto& span : spans) {
    const scenario::Scenario scenario = test::ScenarioOf("[time]\nfrom = " + std::string(span[0]) +
                                                         "\nto = " + span[1] + "\nstep = \"" + span[2] + "\"\n");
    const scenario::TimeLaw& law = *scenario.time;
    const auto ticks = TicksByWeekdayAndHour(law);
    std::array<std::array<double, 24>, 7> counted{};
    const std::int64_t tick = scenario::TickMilliseconds(law.step);
    // The end is part of the span, hence `<=`.
    for (std::int64_t ms = MillisecondOf(law.from); ms <= MillisecondOf(law.to); ms += tick) {
      const CallTime time = CallTimeOf(ms);
      counted[static_cast<std::size_t>(OleWeekday(ms / kMillisecondsPerDay))][static_cast<std::size_t>(time.hour)] += 1;
    }
    // The counts are whole numbers far below 2^53, so doubles hold them exactly and can be
    // compared without a tolerance.
    EXPECT_EQ(ticks, counted) << span[0] << " to " << span[1];
  }
}

TEST(ConformanceTest, PatternsOverlapWhenTheyMakeANumberInCommon) {
  struct Case {
    const char* a;
    const char* b;
    const char* digits;
    bool overlap;
  };
  // "1#" and "#1" meet in 11, but only if 1 is among the digits that # may take: with "02" they
  // have nothing in common. Patterns of different lengths never meet.
  const Case cases[] = {
      {"1#", "#1", "0123456789", true}, {"1#", "2#", "0123456789", false},
      {"1#", "#1", "02", false},        {"##", "###", "0123456789", false},
      {"12", "12", "", true},           {"#", "#", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PatternsOverlap(c.a, c.b, c.digits), c.overlap) << c.a << " " << c.b << " " << c.digits;
    // The same pair the other way round, since overlapping must not depend on the order of the
    // arguments.
    EXPECT_EQ(PatternsOverlap(c.b, c.a, c.digits), c.overlap) << c.b << " " << c.a;
  }
}

}  // namespace
}  // namespace kolvento
