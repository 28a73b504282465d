#include "synthesis/scenario_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string_view>

#include "callfile/digit_clip_bank.h"
#include "callfile/ole_date.h"
#include "callfile/recording_format.h"
#include "conformance/chi_square.h"
#include "synthesis/call_blocks.h"
#include "synthesis/generated_calls.h"
#include "synthesis/run_part.h"
#include "test_support/entry_digest.h"
#include "test_support/scripted_random_source.h"

namespace kolvento {
namespace {

using scenario::Scenario;
using scenario::TimeOrder;
using scenario::TimeStep;
using test::Concat;
using test::Repeat;

constexpr std::uint32_t kUnitHigh = 1u << 26;
constexpr std::uint32_t kUnitLow = 1u << 27;
// The level of every statistical check: a sound generator fails one in a million times.
constexpr double kLevel = 1e-6;

test::EntryDigest DigestOf(GeneratedCalls&& calls) {
  test::EntryDigest digest;
  digest.Add(calls);
  return digest;
}

// Every call of a plain run under `scenario`, with its index, in order.
void ForEachCall(const Scenario& scenario, std::uint32_t seed, std::int64_t count,
                 const std::function<void(std::int64_t, const CallRecord&)>& visit) {
  GeneratedCalls calls(seed, OutputMode::kPlain, {0, count}, count, scenario);
  for (std::int64_t i = 0; calls.NextEntry(); ++i) visit(i, calls.record());
}

struct Moment {
  std::int64_t day;
  std::int64_t millisecond;  // of the day
};

// The call's time read back from its timestamp, by rounding the fraction.
Moment MomentOf(const CallRecord& record) {
  const double day = std::floor(record.timestamp());
  return {static_cast<std::int64_t>(day), std::llround((record.timestamp() - day) * 86400000.0)};
}

std::int64_t MillisecondOf(const scenario::LocalTime& time) {
  return OleDayNumber({time.year, time.month, time.day}) * scenario::kMillisecondsPerDay + time.millisecond;
}

std::int64_t Ms(int hour, int minute, int second = 0) {
  return ((hour * std::int64_t{60} + minute) * 60 + second) * 1000;
}

bool Matches(std::string_view pattern, std::string_view number, std::string_view digits) {
  if (pattern.size() != number.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '#' ? digits.find(number[i]) == std::string_view::npos : pattern[i] != number[i]) return false;
  }
  return true;
}

constexpr std::array<double, 24> kOfficeHours = {0, 0, 0, 0, 0, 0, 1, 3, 8, 10, 10,  9,
                                                 6, 8, 9, 9, 8, 5, 3, 2, 1, 1,  0.5, 0};
constexpr std::array<double, 7> kOfficeWeek = {10, 10, 10, 10, 9, 2, 1};

// Four whole weeks from Monday 2024-02-26, in seconds: every hour of the
// week has as many ticks as any other, so an hour's share is its weight's.
scenario::TimeLaw FourWeeks(TimeOrder order) {
  scenario::TimeLaw law;
  law.from = {2024, 2, 26, 0};
  law.to = {2024, 3, 24, scenario::LastTickOfDay(TimeStep::kSecond)};
  law.step = TimeStep::kSecond;
  law.hours = kOfficeHours;
  law.weekdays = kOfficeWeek;
  law.order = order;
  return law;
}

// A scenario with every part: times, kinds (one of weight 0), fresh numbers
// of three patterns, optional codes and duplicates.
Scenario Rich(TimeOrder order) {
  Scenario scenario;
  scenario.duplicates = 0.05;
  scenario.time = FourWeeks(order);
  scenario.kinds = scenario::KindLaw{{50, 0, 30, 20}};
  scenario::NumberLaw numbers;
  numbers.patterns = {{"48#########", 6}, {"19###", 1}, {"0044##########", 3}};
  scenario.numbers = numbers;
  scenario.codes = scenario::CodeLaw{0.3};
  return scenario;
}

// A population of 2000 numbers called by Zipf's law, with include numbers,
// in chronological order, with duplicates.
Scenario Population() {
  Scenario scenario;
  scenario.duplicates = 0.01;
  scenario.time = FourWeeks(TimeOrder::kChronological);
  scenario::NumberLaw numbers;
  numbers.digits = "0245";
  numbers.patterns = {{"48#########", 3}, {"800####", 1}, {"112", 0}};
  numbers.population = 2000;
  numbers.popularity = scenario::Popularity::kZipf;
  numbers.zipf_exponent = 1.1;
  numbers.include = {"48555555555", "8000000", "112"};
  scenario.numbers = numbers;
  return scenario;
}

// Without a law, a scenario is the default generator: the same bytes, in
// both files, for seeds and counts across blocks, whatever its count, seed
// and recordings say (the front end settles those).
TEST(ScenarioCallsTest, AScenarioWithoutALawIsTheDefaultByteForByte) {
  Scenario settled;
  settled.count = 5;
  settled.seed = 9;
  settled.recordings = true;
  for (const Scenario& scenario : {Scenario{}, settled}) {
    for (const OutputMode mode : {OutputMode::kPlain, OutputMode::kWithRecordings}) {
      const std::vector<std::int64_t> counts = mode == OutputMode::kPlain
                                                   ? std::vector<std::int64_t>{1, 10000, 10001, 25001}
                                                   : std::vector<std::int64_t>{1, 10001};
      for (const std::uint32_t seed : {0u, 42u, 4294967295u}) {
        for (const std::int64_t count : counts) {
          EXPECT_TRUE(DigestOf(GeneratedCalls(seed, mode, {0, count}, count, scenario)) ==
                      DigestOf(GeneratedCalls(seed, mode, {0, count})))
              << OutputFileName(mode) << ", seed " << seed << ", " << count << " calls";
        }
      }
    }
  }
}

// The scenario's own path, with no law, draws every field as the default
// generator does, draw for draw, from any block on: what an absent part of a
// scenario promises.
TEST(ScenarioCallsTest, TheScenarioPathDrawsAbsentPartsAsTheDefault) {
  for (const std::uint32_t first_block : {0u, 2u}) {
    ScenarioCallSequence scenario(Scenario{}, 77, first_block, 100000);
    CallSequence standard(77, first_block);
    CallRecord got;
    CallRecord expected;
    for (int i = 0; i < 25001; ++i) {
      scenario.Next(got);
      standard.Next(expected);
      ASSERT_TRUE(std::ranges::equal(got.bytes(), expected.bytes())) << "block " << first_block << ", call " << i;
    }
  }
}

// The bounds of one call's draws, every answer 0: each law takes its draws
// where the default takes the field's, and nowhere else.
TEST(ScenarioCallsTest, EachLawDrawsInTheFieldsPlace) {
  const std::vector<std::uint32_t> unit = {kUnitHigh, kUnitLow};
  const std::vector<std::uint32_t> date_time = {28, 12, 10, 60, 24};
  const std::vector<std::uint32_t> codes = Repeat(9, 5);
  const std::vector<std::uint32_t> number = Concat({{999}, Repeat(9, 3)});    // answer 0: "19" and 3 digits
  const std::vector<std::uint32_t> optional = Concat({{999}, Repeat(9, 4)});  // answer 0: a code
  const std::vector<std::uint32_t> kind0_tail = {480};
  const auto with = [](const std::function<void(Scenario&)>& change) {
    Scenario scenario;
    change(scenario);
    return scenario;
  };
  scenario::NumberLaw fresh;
  fresh.patterns = {{"4#", 1}};
  scenario::NumberLaw uniform = fresh;
  uniform.population = 5;
  scenario::NumberLaw zipf = uniform;
  zipf.popularity = scenario::Popularity::kZipf;
  struct Case {
    const char* comment;
    Scenario scenario;
    std::optional<std::int64_t> millisecond;
    std::vector<std::uint32_t> bounds;
  };
  const Case cases[] = {
      {"no law: the default's draws", {}, {}, Concat({{100}, date_time, codes, number, optional, kind0_tail})},
      {"kinds: a unit for the kind; the first of positive weight is kind 1, with its fields",
       with([](Scenario& s) {
         s.kinds = scenario::KindLaw{{0, 1, 1, 1}};
       }),
       {},
       Concat({unit, date_time, codes, number, optional, Repeat(9, 4), {480, 999, 10}})},
      {"time in random order: a unit for the time",
       with([](Scenario& s) { s.time = FourWeeks(TimeOrder::kRandom); }),
       {},
       Concat({{100}, unit, codes, number, optional, kind0_tail})},
      {"time in chronological order: drawn with the block, none here",
       with([](Scenario& s) { s.time = FourWeeks(TimeOrder::kChronological); }), MillisecondOf({2024, 3, 1, 0}),
       Concat({{100}, codes, number, optional, kind0_tail})},
      {"fresh numbers: a unit for the pattern, a draw for each '#'",
       with([&](Scenario& s) { s.numbers = fresh; }),
       {},
       Concat({{100}, date_time, codes, unit, {10}, optional, kind0_tail})},
      {"a population called uniformly: a unit for the pattern, a draw of the rank",
       with([&](Scenario& s) { s.numbers = uniform; }),
       {},
       Concat({{100}, date_time, codes, unit, {5}, optional, kind0_tail})},
      {"a population called by Zipf's law: a unit for the pattern, a unit for the rank",
       with([&](Scenario& s) { s.numbers = zipf; }),
       {},
       Concat({{100}, date_time, codes, unit, unit, optional, kind0_tail})},
      {"codes: a unit, below the share, then the code's digits",
       with([](Scenario& s) { s.codes = scenario::CodeLaw{0.5}; }),
       {},
       Concat({{100}, date_time, codes, number, unit, Repeat(9, 4), kind0_tail})},
      {"codes of share 0: the unit alone",
       with([](Scenario& s) { s.codes = scenario::CodeLaw{0}; }),
       {},
       Concat({{100}, date_time, codes, number, unit, kind0_tail})},
  };
  for (const Case& c : cases) {
    const ScenarioLaws laws(c.scenario, 1);
    test::ScriptedRandomSource random({});
    CallRecord record;
    laws.Synthesize(random, c.millisecond, record);
    EXPECT_EQ(random.bounds(), c.bounds) << c.comment;
  }
}

// Duplicates take one unit before each call but a block's first, which is
// then drawn as though there were no duplicates at all.
TEST(ScenarioCallsTest, ABlocksFirstCallDrawsNoDuplicate) {
  Scenario duplicating;
  duplicating.duplicates = 0.5;
  GeneratedCalls with(3, OutputMode::kPlain, {0, 30000}, 30000, duplicating);
  GeneratedCalls without(3, OutputMode::kPlain, {0, 30000});
  for (std::int64_t i = 0; i < 30000; ++i) {
    ASSERT_TRUE(with.NextEntry() && without.NextEntry());
    if (i % kCallsPerBlock == 0) {
      EXPECT_TRUE(std::ranges::equal(with.record().bytes(), without.record().bytes())) << i;
    }
  }
}

// Every timestamp is a tick of the step within [from, to], in an hour and
// on a weekday of positive weight, in both orders.
TEST(ScenarioCallsTest, TimesAreTicksOfWeightWithinTheSpan) {
  struct Case {
    const char* comment;
    scenario::LocalTime from;
    scenario::LocalTime to;
    TimeStep step;
  };
  const Case cases[] = {
      {"minutes over years", {2001, 1, 1, 0}, {2010, 12, 31, Ms(23, 59)}, TimeStep::kMinute},
      {"seconds, both ends inside an hour",
       {2024, 3, 1, Ms(8, 20, 17)},
       {2024, 3, 19, Ms(17, 3, 41)},
       TimeStep::kSecond},
      {"milliseconds over one day",
       {2024, 3, 4, 0},
       {2024, 3, 4, scenario::LastTickOfDay(TimeStep::kMillisecond)},
       TimeStep::kMillisecond},
  };
  for (const Case& c : cases) {
    for (const TimeOrder order : {TimeOrder::kRandom, TimeOrder::kChronological}) {
      Scenario scenario;
      scenario.time = FourWeeks(order);
      scenario.time->from = c.from;
      scenario.time->to = c.to;
      scenario.time->step = c.step;
      const std::int64_t tick = scenario::TickMilliseconds(c.step);
      ForEachCall(scenario, 12, 30000, [&](std::int64_t i, const CallRecord& record) {
        const Moment moment = MomentOf(record);
        const std::int64_t ms = moment.day * scenario::kMillisecondsPerDay + moment.millisecond;
        ASSERT_EQ(OleTimestampOfMillisecond(ms), record.timestamp()) << c.comment << ", call " << i;
        ASSERT_EQ(ms % tick, 0) << c.comment << ", call " << i;
        ASSERT_GE(ms, MillisecondOf(c.from)) << c.comment << ", call " << i;
        ASSERT_LE(ms, MillisecondOf(c.to)) << c.comment << ", call " << i;
        ASSERT_GT(kOfficeHours[static_cast<std::size_t>(moment.millisecond / 3600000)], 0) << c.comment;
        ASSERT_GT(kOfficeWeek[static_cast<std::size_t>((moment.day + 5) % 7)], 0) << c.comment;
      });
    }
  }
}

// In chronological order the times never decrease, across blocks too.
TEST(ScenarioCallsTest, ChronologicalTimesNeverDecrease) {
  for (const Scenario& scenario : {Rich(TimeOrder::kChronological), Population()}) {
    for (const std::int64_t count : {1, 9999, 25001}) {
      double previous = 0;
      ForEachCall(scenario, 5, count, [&](std::int64_t i, const CallRecord& record) {
        ASSERT_GE(record.timestamp(), previous) << count << " calls, call " << i;
        previous = record.timestamp();
      });
    }
  }
}

// A chronological run spreads its calls over the whole law, whatever the
// count: its first and last blocks reach the span's ends.
TEST(ScenarioCallsTest, AChronologicalRunCoversTheWholeSpan) {
  const Scenario scenario = Rich(TimeOrder::kChronological);
  for (const std::int64_t count : {500, 25001}) {
    double first = 0;
    double last = 0;
    ForEachCall(scenario, 6, count, [&](std::int64_t i, const CallRecord& record) {
      if (i == 0) first = record.timestamp();
      last = record.timestamp();
    });
    EXPECT_LE(std::floor(first), static_cast<double>(OleDayNumber({2024, 2, 27}))) << count;
    EXPECT_GE(std::floor(last), static_cast<double>(OleDayNumber({2024, 3, 22}))) << count;
  }
}

// Numbers of a population: each matches a pattern and holds only its
// digits, there are no more distinct ones than the population, and the
// include numbers are called (they hold the top ranks).
TEST(ScenarioCallsTest, NumbersComeFromThePopulation) {
  const Scenario scenario = Population();
  std::set<std::string> numbers;
  std::set<char> digits;
  ForEachCall(scenario, 8, 50000, [&](std::int64_t i, const CallRecord& record) {
    const std::string number(record.number());
    const bool matched =
        std::any_of(scenario.numbers->patterns.begin(), scenario.numbers->patterns.end(),
                    [&](const scenario::NumberPattern& p) { return Matches(p.pattern, number, "0245"); });
    ASSERT_TRUE(matched) << "call " << i << ": " << number;
    if (number.starts_with("48")) digits.insert(number.begin() + 2, number.end());
    numbers.insert(number);
  });
  EXPECT_LE(numbers.size(), 2000u);
  EXPECT_GT(numbers.size(), 1000u) << "Zipf's tail is called too";
  EXPECT_EQ(digits, (std::set<char>{'0', '2', '4', '5'}));
  EXPECT_TRUE(numbers.contains("48555555555"));
  EXPECT_TRUE(numbers.contains("8000000"));
  EXPECT_FALSE(numbers.contains("112")) << "its pattern has weight 0: in the population, never called";
}

// The default generator never draws a 9 but for "19"; a scenario's numbers
// may hold any digit, and the recording voices each, 9 too.
TEST(ScenarioCallsTest, RecordingsVoiceEveryDigitOfTheNumberNineToo) {
  Scenario nines;
  nines.kinds = scenario::KindLaw{{1, 1, 0, 0}};
  scenario::NumberLaw numbers;
  numbers.digits = "9";
  numbers.patterns = {{"0#9#", 1}};
  nines.numbers = numbers;
  GeneratedCalls calls(4, OutputMode::kWithRecordings, {0, 3}, 3, nines);
  std::vector<std::uint8_t> expected_samples;
  for (const int digit : {0, 9, 9, 9}) {
    const auto clip = DigitClip(digit);
    expected_samples.insert(expected_samples.end(), clip.begin(), clip.end());
  }
  int entries = 0;
  while (const auto entry = calls.NextEntry()) {
    ++entries;
    EXPECT_EQ(calls.record().number(), "0999");
    ASSERT_EQ(entry->size(), 512 + kRecordingHeaderSize + expected_samples.size());
    EXPECT_TRUE(std::equal(expected_samples.begin(), expected_samples.end(),
                           entry->begin() + 512 + static_cast<std::ptrdiff_t>(kRecordingHeaderSize)));
  }
  EXPECT_EQ(entries, 3);
}

// A duplicate is the previous call's record, byte for byte, never the first
// call of a block; calls repeat in the share asked for.
TEST(ScenarioCallsTest, DuplicatesRepeatThePreviousRecordExactly) {
  for (const TimeOrder order : {TimeOrder::kRandom, TimeOrder::kChronological}) {
    Scenario scenario = Rich(order);
    scenario.duplicates = 0.3;
    CallRecord previous;
    std::vector<std::int64_t> repeated(2);
    ForEachCall(scenario, 14, 100000, [&](std::int64_t i, const CallRecord& record) {
      const bool repeats = i > 0 && std::ranges::equal(record.bytes(), previous.bytes());
      if (i % kCallsPerBlock == 0) {
        ASSERT_FALSE(repeats) << "call " << i << " begins a block";
      } else {
        ++repeated[repeats ? 1 : 0];
      }
      previous = record;
    });
    const std::vector<double> shares = {0.7, 0.3};
    const ChiSquare fit = ChiSquareTest(repeated, shares);
    EXPECT_GT(fit.p_value, kLevel) << repeated[1] << " duplicates of " << repeated[0] + repeated[1];
  }
}

// Under a scenario too, parts concatenated are the whole file, in both
// files, also with more parts than blocks, and in chronological order.
TEST(ScenarioCallsTest, PartsConcatenatedAreTheWholeFile) {
  Scenario short_numbers = Rich(TimeOrder::kChronological);
  short_numbers.numbers->patterns = {{"1##", 1}, {"9#", 1}};  // short recordings, for speed
  struct Case {
    const char* comment;
    Scenario scenario;
    OutputMode mode;
    std::vector<std::int64_t> parts;
  };
  const Case cases[] = {
      {"random order", Rich(TimeOrder::kRandom), OutputMode::kPlain, {1, 2, 3, 4, 7}},
      {"chronological", Rich(TimeOrder::kChronological), OutputMode::kPlain, {1, 2, 3, 4, 7}},
      {"a population", Population(), OutputMode::kPlain, {2, 5}},
      {"chronological, with recordings", short_numbers, OutputMode::kWithRecordings, {3, 7}},
  };
  const std::int64_t count = 25001;
  for (const Case& c : cases) {
    const test::EntryDigest whole = DigestOf(GeneratedCalls(31, c.mode, {0, count}, count, c.scenario));
    ASSERT_EQ(whole.calls, count) << c.comment;
    for (const std::int64_t n : c.parts) {
      test::EntryDigest parts;
      for (std::int64_t k = 1; k <= n; ++k) {
        GeneratedCalls part(31, c.mode, CallsOfPart(count, {k, n}), count, c.scenario);
        parts.Add(part);
      }
      EXPECT_TRUE(parts == whole) << c.comment << ", " << n << " parts";
    }
  }
}

// 200000 calls follow each law: kinds (none of weight 0), the weekday and
// hour of their times, jointly, the shares of the patterns, and of the
// optional code, in both orders. Duplicates repeat a call drawn by the laws
// and are left out, so that the counts are independent.
TEST(ScenarioCallsTest, LargeRunsFollowTheLaws) {
  for (const TimeOrder order : {TimeOrder::kRandom, TimeOrder::kChronological}) {
    const Scenario scenario = Rich(order);
    std::vector<std::int64_t> kinds(4);
    std::vector<std::int64_t> hours(24);
    std::vector<std::int64_t> weekdays(7);
    std::vector<std::int64_t> week(168);
    std::vector<std::int64_t> patterns(3);
    std::vector<std::int64_t> optional(2);
    CallRecord previous;
    ForEachCall(scenario, 2024, 200000, [&](std::int64_t i, const CallRecord& record) {
      const bool duplicate = i > 0 && std::ranges::equal(record.bytes(), previous.bytes());
      previous = record;
      if (duplicate) return;
      ++kinds[static_cast<std::size_t>(KindNumber(record.kind()))];
      const Moment moment = MomentOf(record);
      const auto hour = static_cast<std::size_t>(moment.millisecond / 3600000);
      const auto weekday = static_cast<std::size_t>((moment.day + 5) % 7);
      ++hours[hour];
      ++weekdays[weekday];
      ++week[weekday * 24 + hour];
      const std::string_view number = record.number();
      ++patterns[number.size() == 11 ? 0 : number.size() == 5 ? 1 : 2];
      ++optional[record.text(layout::kOptCode4).empty() ? 0 : 1];
    });
    EXPECT_EQ(kinds[1], 0) << "kind 1 has weight 0";
    std::vector<double> week_weights(168);
    for (std::size_t d = 0; d < 7; ++d) {
      for (std::size_t h = 0; h < 24; ++h) week_weights[d * 24 + h] = kOfficeWeek[d] * kOfficeHours[h];
    }
    const struct {
      const char* law;
      const std::vector<std::int64_t>& counts;
      std::vector<double> weights;
    } checks[] = {
        {"kinds", kinds, {50, 0, 30, 20}},
        {"hours", hours, std::vector<double>(kOfficeHours.begin(), kOfficeHours.end())},
        {"weekdays", weekdays, std::vector<double>(kOfficeWeek.begin(), kOfficeWeek.end())},
        {"hours of the week", week, week_weights},
        {"patterns", patterns, {6, 1, 3}},
        {"optional code", optional, {0.7, 0.3}},
    };
    for (const auto& check : checks) {
      const ChiSquare fit = ChiSquareTest(check.counts, check.weights);
      EXPECT_GT(fit.p_value, kLevel) << check.law << (order == TimeOrder::kRandom ? ", random" : ", chronological")
                                     << ": chi-square " << fit.statistic << " on " << fit.degrees << " degrees";
    }
  }
}

}  // namespace
}  // namespace kolvento
