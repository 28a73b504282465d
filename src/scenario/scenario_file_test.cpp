/*
 * Checks how scenario text is parsed, refused, printed and hashed, mostly from strings in memory
 * and at the end through file reads. Most tests pass TOML to ParseScenario, either directly or
 * through a helper that also fails the test on a refusal, and compare fields, the whole Scenario,
 * the exact error or the digest. Long tables of rows hold refusals, and a matching table holds
 * values just inside the same limits, so moving a limit by one shows up on one side or the other.
 * The file tests take the in-memory result as the expected one. The tests share constants and
 * small helpers but no changing state, so their order does not matter.
 */
#include "scenario/scenario_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/fake_file_system.h"
#include "test_support/temporary_directory.h"

namespace kolvento::scenario {
namespace {

// Apart from digits, each key here has a value that differs from its default, so a key that was
// recognised but then dropped would show up in the test of a full file. The comments inside the
// text are part of the input and so of its digest.
constexpr std::string_view kExample = R"(count = 50000            # integer 1..1000000000
seed = 42                # integer 0..4294967295
recordings = false       # boolean
duplicates = 0.01        # share of calls in [0, 1) that repeat the previous call's record exactly

[time]
from = 2024-03-01T00:00:00   # TOML local date-time or local date, inclusive
to = 2024-03-31T23:59:59     # inclusive
step = "second"              # "minute", "second" or "millisecond"
hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]  # weight of each hour of the day, 24 numbers >= 0
weekdays = [10,10,10,10,10,2,1]                              # Monday first, 7 numbers >= 0
order = "chronological"      # or "random"

[kinds]
weights = [50, 50, 0, 0]     # kinds 0, 1, 2, 3; numbers >= 0, not all zero

[numbers]
digits = "0123456789"        # what '#' stands for (distinct decimal digits, non-empty)
patterns = [ { pattern = "#########", weight = 90 }, { pattern = "0048#########", weight = 10 } ]
population = 300             # distinct numbers drawn once per run; 0 = a fresh number for every call
popularity = "zipf"          # or "uniform"
zipf_exponent = 1.1          # > 0
include = ["600100200"]      # numbers that are always in the population

[codes]
optional = 0.011             # share in [0,1] of calls that carry opt_code4
)";

// Every part present and saying nothing beyond what it must.
constexpr std::string_view kBareParts = "[time]\n[kinds]\n[numbers]\npatterns = [{ pattern = '#' }]\n[codes]\n";

// Times of day are counted in milliseconds since midnight, the fourth member of LocalTime. For
// example, 23:59:59 is 23 * 3600000 + 59 * 60000 + 59000 = 86399000.
constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kHour = 60 * kMinute;

// Builds the inside of a TOML array without its brackets. The separator goes before each item
// except the first, so Repeated("1", 3) gives "1, 1, 1" with no trailing comma, and a caller can
// append one more item of its own. With times at 0 the result is empty.
std::string Repeated(std::string_view item, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i == 0 ? "" : ", ") + std::string(item);
  return text;
}

// For texts that must be accepted. It uses EXPECT and not ASSERT because a fatal assertion can
// only be used in a function that returns void. On a refusal the test is therefore marked as
// failed, the text and its error are printed, and a default Scenario is returned, so the caller
// never reads an empty optional.
Scenario Parsed(std::string_view text) {
  const ScenarioResult result = ParseScenario(text, "office.toml");
  EXPECT_TRUE(result.scenario) << text << "\n" << result.error;
  EXPECT_EQ(result.error, "");
  return result.scenario.value_or(Scenario{});
}

// The expected values are spelled out by hand and not taken from a second parse, so this test ties
// the text to the fields. The round trip and file tests only compare one parse with another.
TEST(ScenarioFileTest, ReadsEveryKeyOfAFullFile) {
  const Scenario scenario = Parsed(kExample);
  EXPECT_EQ(scenario.count, 50000);
  EXPECT_EQ(scenario.seed, 42u);
  EXPECT_EQ(scenario.recordings, false);
  EXPECT_EQ(scenario.duplicates, 0.01);
  EXPECT_FALSE(scenario.empty());

  // A missing part ends the test here, because the lines after it dereference the optional. The
  // same guard stands before each of the other parts.
  ASSERT_TRUE(scenario.time);
  EXPECT_EQ(scenario.time->from, (LocalTime{2024, 3, 1, 0}));
  EXPECT_EQ(scenario.time->to, (LocalTime{2024, 3, 31, 23 * kHour + 59 * kMinute + 59000}));
  EXPECT_EQ(scenario.time->step, TimeStep::kSecond);
  // Weights are compared for exact equality, with no tolerance. That works because the text and
  // the C++ literals both stand for the nearest double.
  EXPECT_EQ(scenario.time->hours,
            (std::array<double, 24>{0, 0, 0, 0, 0, 0, 1, 3, 8, 10, 10, 9, 6, 8, 9, 9, 8, 5, 3, 2, 1, 1, 0, 0}));
  EXPECT_EQ(scenario.time->weekdays, (std::array<double, 7>{10, 10, 10, 10, 10, 2, 1}));
  EXPECT_EQ(scenario.time->order, TimeOrder::kChronological);

  ASSERT_TRUE(scenario.kinds);
  EXPECT_EQ(scenario.kinds->weights, (std::array<double, 4>{50, 50, 0, 0}));

  ASSERT_TRUE(scenario.numbers);
  EXPECT_EQ(scenario.numbers->digits, "0123456789");
  // The order of the patterns counts as well as their contents, since vectors compare element by
  // element.
  EXPECT_EQ(scenario.numbers->patterns, (std::vector<NumberPattern>{{"#########", 90}, {"0048#########", 10}}));
  EXPECT_EQ(scenario.numbers->population, 300);
  EXPECT_EQ(scenario.numbers->popularity, Popularity::kZipf);
  EXPECT_EQ(scenario.numbers->zipf_exponent, 1.1);
  EXPECT_EQ(scenario.numbers->include, std::vector<std::string>{"600100200"});

  ASSERT_TRUE(scenario.codes);
  EXPECT_EQ(scenario.codes->optional, 0.011);
}

TEST(ScenarioFileTest, AFileThatSetsNothingChangesNothing) {
  // The last text does set a key, but to its default of 0, so the result still equals a default
  // Scenario and still counts as empty.
  for (const std::string_view text : {"", "\n\n", "# only a comment\n", "duplicates = 0\n"}) {
    const Scenario scenario = Parsed(text);
    EXPECT_TRUE(scenario.empty()) << text;
    EXPECT_EQ(scenario, Scenario{}) << text;
  }
  // Presence is what counts here, not the value. A table header with no keys under it still makes
  // its part present, and a seed of 0 is a seed that was given, so neither scenario is empty.
  EXPECT_FALSE(Parsed("[codes]\n").empty());
  EXPECT_FALSE(Parsed("seed = 0\n").empty());
}

TEST(ScenarioFileTest, APartThatSaysNothingTakesItsDefaults) {
  // The three top-level keys checked first stay absent and do not take a default, while
  // duplicates, which has one, becomes 0.
  const Scenario scenario = Parsed(kBareParts);
  EXPECT_FALSE(scenario.count);
  EXPECT_FALSE(scenario.seed);
  EXPECT_FALSE(scenario.recordings);
  EXPECT_EQ(scenario.duplicates, 0);

  ASSERT_TRUE(scenario.time);
  EXPECT_EQ(scenario.time->from, (LocalTime{2001, 1, 1, 0}));
  // The default end is a bare date, so it takes the last tick of the default minute step, 23:59,
  // which is 86340000 ms. With a finer step the same default would end later in the day.
  EXPECT_EQ(scenario.time->to, (LocalTime{2010, 12, 31, 23 * kHour + 59 * kMinute}));
  EXPECT_EQ(scenario.time->step, TimeStep::kMinute);
  for (const double weight : scenario.time->hours) EXPECT_EQ(weight, 1);
  for (const double weight : scenario.time->weekdays) EXPECT_EQ(weight, 1);
  EXPECT_EQ(scenario.time->order, TimeOrder::kRandom);

  ASSERT_TRUE(scenario.kinds);
  EXPECT_EQ(scenario.kinds->weights, (std::array<double, 4>{61, 20, 4, 15}));

  ASSERT_TRUE(scenario.numbers);
  EXPECT_EQ(scenario.numbers->digits, "0123456789");
  // The single pattern was written without a weight and gets 1. The pattern itself had to be
  // written, since a [numbers] table without patterns is refused.
  EXPECT_EQ(scenario.numbers->patterns, (std::vector<NumberPattern>{{"#", 1}}));
  EXPECT_EQ(scenario.numbers->population, 0);
  EXPECT_EQ(scenario.numbers->popularity, Popularity::kUniform);
  EXPECT_EQ(scenario.numbers->zipf_exponent, 1.0);
  EXPECT_TRUE(scenario.numbers->include.empty());

  ASSERT_TRUE(scenario.codes);
  // Written as the division and not as a rounded decimal: the value is about 0.011011, and a
  // shortened literal would fail the exact comparison.
  EXPECT_EQ(scenario.codes->optional, 11.0 / 999);
}

TEST(ScenarioFileTest, ABareDateSpansItsWholeDayAtEachStep) {
  // This is midnight at the end of the day, one past the last valid millisecond, so the last tick
  // is one step less: 86400000 - 60000 = 86340000 for minutes, 86399000 for seconds and 86399999
  // for milliseconds.
  constexpr std::int64_t kEndOfDay = 24 * kHour;
  const struct {
    // An empty step leaves the key out of the text altogether, which is not the same as writing an
    // empty string. The first two rows must agree, because the step left out is "minute".
    const char* step;  // as the file gives it; empty: not given
    const char* from;
    const char* to;
    std::int64_t from_millisecond;
    std::int64_t to_millisecond;
  } rows[] = {
      {"", "2024-03-01", "2024-03-31", 0, kEndOfDay - kMinute},
      {"minute", "2024-03-01", "2024-03-31", 0, kEndOfDay - kMinute},
      {"second", "2024-03-01", "2024-03-31", 0, kEndOfDay - 1000},
      {"millisecond", "2024-03-01", "2024-03-31", 0, kEndOfDay - 1},
      {"", "2024-03-01T08:30:00", "2024-03-31T17:45:00", 8 * kHour + 30 * kMinute, 17 * kHour + 45 * kMinute},
      {"minute", "2024-03-01T00:00:00", "2024-03-31T23:59:00", 0, kEndOfDay - kMinute},
      {"second", "2024-03-01T08:30:15", "2024-03-31T17:45:59", 8 * kHour + 30 * kMinute + 15000,
       17 * kHour + 45 * kMinute + 59000},
      {"millisecond", "2024-03-01T08:30:15.250", "2024-03-31T23:59:59.999", 8 * kHour + 30 * kMinute + 15250,
       kEndOfDay - 1},
      {"millisecond", "2024-03-01T08:30:15.250000", "2024-03-31", 8 * kHour + 30 * kMinute + 15250, kEndOfDay - 1},
  };
  // The last row writes the fraction as .250000. Six digits are accepted at the millisecond step
  // because the digits past the third are zero, so nothing is lost: 08:30:15.250 is 28800000 +
  // 1800000 + 15250 = 30615250. A fraction such as .0005 is refused in the next test.
  for (const auto& row : rows) {
    std::string text = "[time]\n";
    if (*row.step != '\0') text += "step = '" + std::string(row.step) + "'\n";
    text += "from = " + std::string(row.from) + "\nto = " + row.to + "\n";
    const Scenario scenario = Parsed(text);
    ASSERT_TRUE(scenario.time) << text;
    EXPECT_EQ(scenario.time->from, (LocalTime{2024, 3, 1, row.from_millisecond})) << text;
    EXPECT_EQ(scenario.time->to, (LocalTime{2024, 3, 31, row.to_millisecond})) << text;
  }
}

// Each message starts with name:line:column, both counted from 1. An unknown key is reported at
// the key and a wrong value at the value, so "count = 0" gives column 9. A key that is missing, or
// a clash no single key causes, is reported at the table. When from is after to, the position is
// that of to if the text gives it, and otherwise that of from. Bare dates are filled in before
// they are compared, which is why the messages show 23:59:00.
TEST(ScenarioFileTest, RefusesEachProblemInOneLineThatSaysWhere) {
  // One character over the longest pattern allowed. The test of accepted edges uses 31.
  const std::string n32(32, '#');
  // Leaves one place free in an array of 24 for the weight under test, first or last. It also
  // explains the column 79 in some errors: "hours = [" takes 9 characters, the 23 ones with their
  // separators 67, and the next separator 2, so the last weight starts after 78.
  const std::string ones23 = Repeated("1", 23);
  // The weight products are worked out after scaling. Two weights of 1e-200 multiply to 1e-400,
  // which a double turns into 0. A weight of 1e-310 against 1 is not 0, but it lies below
  // 2.22507e-308, the smallest normal double, where digits are lost. An hour of 1e-9 with a
  // weekday of 1 is refused when another weekday weighs 1e300, since dividing by that largest
  // weight gives 1e-309.
  const struct {
    // The population rows depend on how many numbers a pattern can make, which is the count of
    // digits raised to the number of '#' signs. With digits '01', '##' makes 2 * 2 = 4. The '###'
    // of weight 0 in the same row would make 8 more but adds nothing, so a population of 5 is
    // refused.
    std::string text;
    // The whole message must match, so a change to its wording, its quoting or the suggested key
    // needs a change here too.
    std::string error;
  } rows[] = {
      // Not TOML at all.
      {"count = 1\ncount = 2",
       "office.toml:2:9: not valid TOML: Error while parsing key-value pair: cannot redefine existing integer "
       "'count'"},
      // Keys that are not the format's, at any depth.
      {"colour = 'red'", "office.toml:1:1: unknown key 'colour'"},
      {"[time]\nform = 2024-03-01", "office.toml:2:1: unknown key 'time.form' (did you mean 'from'?)"},
      {"[time.zone]\nname = 'x'", "office.toml:1:7: unknown key 'time.zone'"},
      {"[codes]\nrequired = 0.5", "office.toml:2:1: unknown key 'codes.required'"},
      {"[numbers]\npatterns = [{ pattern = '#', wieght = 2 }]",
       "office.toml:2:30: unknown key 'numbers.patterns.wieght' (did you mean 'weight'?)"},
      // A key that is a slip of a known one is named with it.
      {"[kinds]\nweight = [1, 1, 1, 1]", "office.toml:2:1: unknown key 'kinds.weight' (did you mean 'weights'?)"},
      {"cont = 5", "office.toml:1:1: unknown key 'cont' (did you mean 'count'?)"},
      {"[time]\nstp = 'second'", "office.toml:2:1: unknown key 'time.stp' (did you mean 'step'?)"},
      // The keys of the top, their types and their ranges.
      {"count = 0", "office.toml:1:9: count must be an integer from 1 to 1000000000"},
      {"count = 1000000001", "office.toml:1:9: count must be an integer from 1 to 1000000000"},
      {"count = 2.0", "office.toml:1:9: count must be an integer from 1 to 1000000000"},
      {"seed = -1", "office.toml:1:8: seed must be an integer from 0 to 4294967295"},
      {"seed = 4294967296", "office.toml:1:8: seed must be an integer from 0 to 4294967295"},
      {"recordings = 'yes'", "office.toml:1:14: recordings must be true or false"},
      {"duplicates = 1", "office.toml:1:14: duplicates must be 0 or more and less than 1"},
      {"duplicates = -0.5", "office.toml:1:14: duplicates must be 0 or more and less than 1"},
      {"duplicates = 'often'", "office.toml:1:14: duplicates must be a number"},
      {"duplicates = nan", "office.toml:1:14: duplicates must be a finite number"},
      {"time = 5", "office.toml:1:8: time must be a table"},
      {"kinds = [1, 2, 3, 4]", "office.toml:1:9: kinds must be a table"},
      // [time], key by key.
      {"[time]\nfrom = 2024-03-01T00:00:30", "office.toml:2:8: from has seconds, finer than the step 'minute'"},
      {"[time]\nstep = 'second'\nto = 2024-03-31T23:59:59.5",
       "office.toml:3:6: to has fractions of a second, finer than the step 'second'"},
      {"[time]\nstep = 'millisecond'\nfrom = 2024-03-01T00:00:00.0005",
       "office.toml:3:8: from has fractions of a millisecond, finer than any step"},
      {"[time]\nfrom = 08:00:00",
       "office.toml:2:8: from must be a local date or date-time with no time zone, such as 2024-03-01 or "
       "2024-03-01T08:30:00"},
      {"[time]\nto = 2024-03-01T08:00:00Z",
       "office.toml:2:6: to must be a local date or date-time with no time zone, such as 2024-03-01 or "
       "2024-03-01T08:30:00"},
      {"[time]\nfrom = 'yesterday'",
       "office.toml:2:8: from must be a local date or date-time with no time zone, such as 2024-03-01 or "
       "2024-03-01T08:30:00"},
      {"[time]\nfrom = 1899-12-29", "office.toml:2:8: from must be from 1899-12-30 to 9999-12-31"},
      {"[time]\nstep = 'hour'", R"(office.toml:2:8: step must be one of "minute", "second", "millisecond")"},
      {"[time]\norder = 'sorted'", R"(office.toml:2:9: order must be one of "random", "chronological")"},
      {"[time]\nhours = [1, 2]", "office.toml:2:9: hours must be an array of 24 numbers"},
      {"[time]\nhours = 1", "office.toml:2:9: hours must be an array of 24 numbers"},
      {"[time]\nhours = [" + ones23 + ", inf]", "office.toml:2:79: hours[23] must be a finite number"},
      {"[time]\nweekdays = [1, 1, 1, 1, 1, -1, 1]", "office.toml:2:28: weekdays[5] must be 0 or more"},
      {"[time]\nweekdays = [0, 0, 0, 0, 0, 0, 0]", "office.toml:2:12: weekdays: every weight is 0"},
      {"[time]\nhours = [" + Repeated("0", 24) + "]", "office.toml:2:9: hours: every weight is 0"},
      // [time], its keys together.
      {"[time]\nfrom = 2024-03-02\nto = 2024-03-01",
       "office.toml:3:6: from 2024-03-02T00:00:00 is after to 2024-03-01T23:59:00"},
      {"[time]\nfrom = 2011-01-01", "office.toml:2:8: from 2011-01-01T00:00:00 is after to 2010-12-31T23:59:00"},
      {"[time]\nto = 2000-12-31", "office.toml:2:6: from 2001-01-01T00:00:00 is after to 2000-12-31T23:59:00"},
      // Saturday morning, with Saturdays of weight 0.
      {"[time]\nfrom = 2024-03-02T08:00:00\nto = 2024-03-02T11:59:00\nweekdays = [1, 1, 1, 1, 1, 0, 1]",
       "office.toml:1:1: no time from 2024-03-02T08:00:00 to 2024-03-02T11:59:00 falls in an hour and on a "
       "weekday of positive weight"},
      // Saturday's last half hour and Sunday's first minutes, with Saturdays and the hour after midnight of weight 0.
      {"[time]\nfrom = 2024-03-02T23:30:00\nto = 2024-03-03T00:10:00\nweekdays = [1, 1, 1, 1, 1, 0, 1]\n"
       "hours = [0, " +
           ones23 + "]",
       "office.toml:1:1: no time from 2024-03-02T23:30:00 to 2024-03-03T00:10:00 falls in an hour and on a "
       "weekday of positive weight"},
      // Weights whose products, divided by the largest of each array, underflow: the
      // generator's ticks of that hour and day would weigh 0, or lose their precision.
      {"[time]\nhours = [1e-200, " + ones23 + "]\nweekdays = [1e-200, 1, 1, 1, 1, 1, 1]",
       "office.toml:2:10: hours[0] times weekdays[0], each divided by the largest weight of its array, is below "
       "2.22507e-308, too small for a double: make one of them larger, or 0"},
      {"[time]\nhours = [1e-310, " + ones23 + "]",
       "office.toml:2:10: hours[0] times weekdays[0], each divided by the largest weight of its array, is below "
       "2.22507e-308, too small for a double: make one of them larger, or 0"},
      {"[time]\nweekdays = [1, 1e300, 1, 1, 1, 1, 1]\nhours = [" + ones23 + ", 1e-9]",
       "office.toml:3:79: hours[23] times weekdays[0], each divided by the largest weight of its array, is below "
       "2.22507e-308, too small for a double: make one of them larger, or 0"},
      {"[time]\nweekdays = [1, 1e-310, 1, 1, 1, 1, 1]",
       "office.toml:2:16: hours[0] times weekdays[1], each divided by the largest weight of its array, is below "
       "2.22507e-308, too small for a double: make one of them larger, or 0"},
      // [kinds].
      {"[kinds]\nweights = [0, 0, 0, 0]", "office.toml:2:11: weights: every weight is 0"},
      {"[kinds]\nweights = [1, -2, 0, 0]", "office.toml:2:15: weights[1] must be 0 or more"},
      {"[kinds]\nweights = [1, 1, 1]", "office.toml:2:11: weights must be an array of 4 numbers"},
      {"[kinds]\nweights = [1, 1, 1, '1']", "office.toml:2:21: weights[3] must be a number"},
      // [numbers], key by key.
      {"[numbers]\ndigits = '0123'",
       "office.toml:1:1: [numbers] needs patterns, such as patterns = [{ pattern = '#########', weight = 1 }]"},
      {"[numbers]\npatterns = []", "office.toml:2:12: patterns must hold at least one pattern"},
      {"[numbers]\npatterns = ['###']",
       "office.toml:2:13: patterns must be an array of tables { pattern = ..., weight = ... }"},
      {"[numbers]\npatterns = { pattern = '#' }",
       "office.toml:2:12: patterns must be an array of tables { pattern = ..., weight = ... }"},
      {"[numbers]\npatterns = [{ weight = 1 }]", "office.toml:2:13: a table of patterns needs the key 'pattern'"},
      {"[numbers]\npatterns = [{ pattern = '" + n32 + "' }]",
       "office.toml:2:25: pattern must be 1 to 31 characters long"},
      {"[numbers]\npatterns = [{ pattern = '' }]", "office.toml:2:25: pattern must be 1 to 31 characters long"},
      {"[numbers]\npatterns = [{ pattern = '600-100-200' }]", "office.toml:2:25: pattern may hold only digits and '#'"},
      {"[numbers]\npatterns = [{ pattern = 600100200 }]", "office.toml:2:25: pattern must be a string"},
      {"[[numbers.patterns]]\npattern = '#'\nweight = -1", "office.toml:3:10: weight must be 0 or more"},
      {"[numbers]\npatterns = [{ pattern = '1', weight = 0 }, { pattern = '2', weight = 0 }]",
       "office.toml:2:12: patterns: every weight is 0"},
      {"[numbers]\ndigits = '0110'\npatterns = [{ pattern = '#' }]", "office.toml:2:10: digits has '1' more than once"},
      {"[numbers]\ndigits = '01a'\npatterns = [{ pattern = '#' }]",
       "office.toml:2:10: digits may hold only the digits 0 to 9"},
      {"[numbers]\npatterns = [{ pattern = '#' }]\npopulation = -1",
       "office.toml:3:14: population must be an integer from 0 to 1000000000"},
      {"[numbers]\npatterns = [{ pattern = '#' }]\npopularity = 'pareto'",
       R"(office.toml:3:14: popularity must be one of "uniform", "zipf")"},
      {"[numbers]\npatterns = [{ pattern = '#' }]\nzipf_exponent = 0",
       "office.toml:3:17: zipf_exponent must be more than 0"},
      {"[numbers]\npatterns = [{ pattern = '#' }]\npopulation = 1\ninclude = [600100200]",
       "office.toml:4:12: include must be an array of strings"},
      // [numbers], its keys together.
      {"[numbers]\ndigits = ''\npatterns = [{ pattern = '112' }, { pattern = '##' }]",
       "office.toml:3:46: pattern has '#' but digits is empty"},
      {"[numbers]\ndigits = '01'\npatterns = [{ pattern = '##' }, { pattern = '###', weight = 0 }]\npopulation = 5",
       "office.toml:4:14: population 5 is more than the 4 distinct numbers the patterns can make"},
      // An include number that only a pattern of weight 0 makes holds a place of its own, one more.
      {"[numbers]\npatterns = [{ pattern = '1#' }, { pattern = '2', weight = 0 }]\npopulation = 12\ninclude = ['2']",
       "office.toml:3:14: population 12 is more than the 11 distinct numbers the patterns can make"},
      // Patterns are counted one by one: '1#' and '#1' both make "11", counted twice.
      {"[numbers]\npatterns = [{ pattern = '1#' }, { pattern = '#1' }]\npopulation = 21",
       "office.toml:3:14: population 21 is more than the 20 distinct numbers the patterns can make"},
      {"[numbers]\npatterns = [{ pattern = '#' }]\ninclude = ['1']",
       "office.toml:3:11: include needs a population above 0: with population 0 every call has a fresh number"},
      {"[numbers]\npatterns = [{ pattern = '#' }]\npopulation = 1\ninclude = ['1', '2']",
       "office.toml:4:11: include holds 2 numbers, more than the population of 1"},
      {"[numbers]\npatterns = [{ pattern = '##' }]\npopulation = 5\ninclude = ['12', '123']",
       "office.toml:4:18: include number '123' matches no pattern"},
      {"[numbers]\ndigits = '12'\npatterns = [{ pattern = '##' }]\npopulation = 4\ninclude = ['30']",
       "office.toml:5:12: include number '30' matches no pattern"},
      {"[numbers]\npatterns = [{ pattern = '##' }]\npopulation = 5\ninclude = ['12', '12']",
       "office.toml:4:18: include has '12' more than once"},
      // [codes].
      {"[codes]\noptional = 1.5", "office.toml:2:12: optional must be from 0 to 1"},
      {"[codes]\noptional = -0.1", "office.toml:2:12: optional must be from 0 to 1"},
      // Of several problems, the one nearest the top, whatever order the keys are checked in.
      {"seed = -1\ncount = 0", "office.toml:1:8: seed must be an integer from 0 to 4294967295"},
      // A time is not measured against a step that is itself wrong.
      {"[time]\nfrom = 2024-03-01T00:00:30\nstep = 'hour'",
       R"(office.toml:3:8: step must be one of "minute", "second", "millisecond")"},
      // Keys together are checked only once each key is right.
      {"[time]\nfrom = 2024-03-02\nto = 2024-03-01\n[kinds]\nweights = [0, 0, 0, 0]",
       "office.toml:5:11: weights: every weight is 0"},
  };
  // Neither check ends the loop, so one run reports each row that fails, and the row's text is
  // printed to tell them apart.
  for (const auto& row : rows) {
    const ScenarioResult result = ParseScenario(row.text, "office.toml");
    EXPECT_FALSE(result.scenario) << row.text;
    EXPECT_EQ(result.error, row.error) << row.text;
  }
}

// These rows sit just inside limits that the refusal rows cross. Some pairs differ in a single
// value: the span from Saturday 23:30 to Sunday 00:10 is accepted here because Sunday's first hour
// has weight 1, and refused there once that hour weighs 0.
TEST(ScenarioFileTest, AcceptsTheEdgesOfEachRange) {
  const std::string n31(31, '#');
  // Each of the 40 patterns makes 10^31 numbers, so their sum of 4 * 10^31 is far past what 64
  // bits hold. Counting them must not wrap round to a small total, or the population of 1000000000
  // asked for below would be refused.
  const std::string many_patterns = "[numbers]\npatterns = [" + Repeated("{ pattern = '" + n31 + "' }", 40) + "]\n";
  // The small weights show where the product rule stops: 1e-150 times 1e-150 is 1e-300, still
  // above 2.22507e-308, so it is taken. The rule also looks only at hours that the span reaches,
  // so the 1e-200 pair for Monday does no harm in a span of one Tuesday. An empty digits is
  // accepted as long as no pattern has a '#'.
  const std::string rows[] = {
      "count = 1",
      "count = 1000000000",
      "seed = 0",
      "seed = 4294967295",
      "duplicates = 0.999",
      "[codes]\noptional = 0",
      "[codes]\noptional = 1",
      "[time]\nfrom = 1899-12-30\nto = 9999-12-31",
      "[time]\nstep = 'millisecond'\nfrom = 2024-03-01T00:00:00.001\nto = 2024-03-01T00:00:00.001",
      // Saturdays of weight 0, but the span reaches into Sunday.
      "[time]\nfrom = 2024-03-02T23:30:00\nto = 2024-03-03T00:10:00\nweekdays = [1, 1, 1, 1, 1, 0, 1]",
      // As many numbers as the patterns of positive weight can make.
      std::string("[numbers]\ndigits = '01'\npatterns = [{ pattern = '##' }, { pattern = '###', weight = 0 }]\n") +
          "population = 4\ninclude = ['10', '01']",
      "[numbers]\npatterns = [{ pattern = '" + n31 + "' }]\npopulation = 1000000000",
      many_patterns + "population = 1000000000",
      std::string("[numbers]\ndigits = ''\npatterns = [{ pattern = '112' }, { pattern = '997' }]\n") +
          "population = 2\ninclude = ['997']",
      "[numbers]\npatterns = [{ pattern = '#', weight = 0 }, { pattern = '1' }]",
      // Every number of '1#', and the include number only a pattern of weight 0 makes.
      "[numbers]\npatterns = [{ pattern = '1#' }, { pattern = '2', weight = 0 }]\npopulation = 11\ninclude = ['2']",
      // An include number that a pattern of positive weight makes too takes one of its places.
      "[numbers]\npatterns = [{ pattern = '1#' }, { pattern = '1#', weight = 0 }]\npopulation = 10\ninclude = ['12']",
      // Counted pattern by pattern, '1#' and '#1' make 20, though they share "11": the
      // population comes out as 19 (number_law_test.cpp).
      "[numbers]\npatterns = [{ pattern = '1#' }, { pattern = '#1' }]\npopulation = 20",
      "[kinds]\nweights = [0, 0, 0.5, 0]",
      // Small weights whose products a double still holds at full precision.
      "[time]\nhours = [1e-150, " + Repeated("1", 23) + "]\nweekdays = [1e-150, 1, 1, 1, 1, 1, 1]",
      // Monday's first hour never comes in a span of one Tuesday.
      "[time]\nfrom = 2024-03-05\nto = 2024-03-05\nhours = [1e-200, " + Repeated("1", 23) +
          "]\nweekdays = [1e-200, 1, 1, 1, 1, 1, 1]",
  };
  for (const std::string& text : rows) {
    const ScenarioResult result = ParseScenario(text, "office.toml");
    EXPECT_TRUE(result.scenario) << text << "\n" << result.error;
  }
}

// The texts are chosen for values that are easy to lose when printed. 123456789012345678 is above
// 2^53 and becomes the double 123456789012345680, 5e-324 is the smallest double above 0, and
// 0.3333333333333333 needs all its digits. The extreme weights stand under [kinds], whose weights
// are not multiplied with those of another array.
TEST(ScenarioFileTest, APrintedScenarioReadsBackTheSame) {
  const std::string texts[] = {
      std::string(kExample),
      "",
      std::string(kBareParts),
      std::string("count = 7\nrecordings = true\n[time]\nstep = 'millisecond'\n") +
          "from = 1899-12-30T00:00:00.001\nto = 9999-12-31\n",
      "[time]\nstep = 'second'\nto = 2003-04-05\nhours = [" + Repeated("0.1", 23) + ", 1e-7]\n",
      "duplicates = 0.3333333333333333\n[kinds]\nweights = [123456789012345678, 1e300, 0.1, 5e-324]\n",
      std::string("[numbers]\ndigits = '97'\npatterns = [{ pattern = '12##', weight = 2.5 }, { pattern = '0' }]\n") +
          "population = 5\ninclude = ['1297', '0', '1299']\nzipf_exponent = 2\n",
  };
  for (const std::string& text : texts) {
    const Scenario scenario = Parsed(text);
    // The scenarios are compared and not the texts, since printing fills in defaults and drops the
    // user's own spelling. A bare end date, for instance, has already become the last tick of its
    // day by now.
    const std::string printed = PrintScenario(scenario);
    const ScenarioResult again = ParseScenario(printed, "printed.toml");
    // Ends the test at the first text that cannot be read back, because the next line dereferences
    // the result. The printed text goes into the message, as the error's line and column refer to
    // it.
    ASSERT_TRUE(again.scenario) << printed << "\n" << again.error;
    EXPECT_EQ(*again.scenario, scenario) << text << "\n---\n" << printed;
  }
}

TEST(ScenarioFileTest, PrintsEveryKeyOfEachPartPresentAndNoneOfAnAbsentOne) {
  // A key added to the format has to be added here too, or its printing goes unchecked.
  const char* keys[] = {"count",    "seed",       "recordings", "duplicates",    "from",    "to",
                        "step",     "hours",      "weekdays",   "order",         "weights", "digits",
                        "patterns", "population", "popularity", "zipf_exponent", "include", "optional"};
  // The bare text makes all four tables present. The three top-level keys are then set by hand,
  // because they have no default and would otherwise not be printed as keys.
  Scenario all = Parsed(kBareParts);
  all.count = 3;
  all.seed = 9;
  all.recordings = true;
  const std::string printed = PrintScenario(all);
  // The newline before the key and the " = " after it match only a key at the start of a line.
  // This keeps "to" from being found inside a longer word and a commented-out "# count = " from
  // passing as a key. It also means that some line must come before the first key, and that
  // patterns must be printed as an array and not as [[numbers.patterns]] tables.
  for (const char* key : keys) EXPECT_NE(printed.find("\n" + std::string(key) + " = "), std::string::npos) << key;

  const std::string nothing = PrintScenario(Scenario{});
  for (const char* key : keys) {
    const bool written = nothing.find("\n" + std::string(key) + " = ") != std::string::npos;
    // For an empty scenario duplicates is the one key still written, since its default of 0 means
    // the same as leaving it out. The check is an equality, so it fails both when another key is
    // written and when duplicates is not.
    EXPECT_EQ(written, std::string_view(key) == "duplicates") << key << "\n" << nothing;
  }
  // The headers follow the same rule as the keys: each is on a line of its own when its part is
  // present, and is not written as a header line when the part is absent.
  for (const char* table : {"[time]", "[kinds]", "[numbers]", "[codes]"}) {
    EXPECT_NE(printed.find(std::string("\n") + table + "\n"), std::string::npos) << table;
    EXPECT_EQ(nothing.find(std::string("\n") + table + "\n"), std::string::npos) << table;
  }
}

// The two texts cover both outcomes. The empty one is a valid scenario, while "abc" is a key with
// no value and so not TOML, yet its digest is still given.
TEST(ScenarioFileTest, GivesTheDigestOfTheBytesReadAcceptedOrNot) {
  // The test vectors of FIPS 180-2.
  const struct {
    std::string_view text;
    const char* sha256;
  } rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const auto& row : rows) EXPECT_EQ(ParseScenario(row.text, "office.toml").sha256, row.sha256) << row.text;
}

// The fake file system holds its files as bytes, not as text. The braces choose the vector's range
// constructor, because the iterators do not convert to a byte and so cannot be taken as a list of
// two elements.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ScenarioFileTest, ReadsTheFileThroughTheFileSystem) {
  const ScenarioResult expected = ParseScenario(kExample, "office.toml");
  ASSERT_TRUE(expected.scenario) << expected.error;

  FakeFileSystem file_system;
  file_system.files["office.toml"] = Bytes(kExample);
  // Seven bytes are just "count =", so a reader that took its first read for the whole file would
  // be left with a key without a value. The equal digests below show that the pieces were joined
  // with nothing lost, repeated or out of order.
  file_system.max_read = 7;  // in many short reads
  const ScenarioResult read = ReadScenarioFile(file_system, "office.toml");
  ASSERT_TRUE(read.scenario) << read.error;
  EXPECT_EQ(*read.scenario, *expected.scenario);
  EXPECT_EQ(read.sha256, expected.sha256);

  // A problem names the file by the path it was asked for.
  file_system.files["dir/bad.toml"] = Bytes("count = 0\n");
  // The path appears in the message in full, directory included, and not just as the file name.
  EXPECT_EQ(ReadScenarioFile(file_system, "dir/bad.toml").error,
            "dir/bad.toml:1:9: count must be an integer from 1 to 1000000000");

  test::TemporaryDirectory directory;
  const std::string path = (directory / "office.toml").string();
  // The stream is a temporary, so it is closed and its bytes are written out by the end of the
  // statement, before the read below. Binary mode keeps newlines as they are, which the digest
  // comparison relies on.
  std::ofstream(path, std::ios::binary) << kExample;
  // The overload without a file system, which has to give the same result as parsing the text
  // directly.
  const ScenarioResult from_disk = ReadScenarioFile(path);
  ASSERT_TRUE(from_disk.scenario) << from_disk.error;
  EXPECT_EQ(*from_disk.scenario, *expected.scenario);
  EXPECT_EQ(from_disk.sha256, expected.sha256);
}

// A file that is read only in part must be refused, since its beginning might be a valid scenario
// with a different meaning.
TEST(ScenarioFileTest, RefusesAFileThatCannotBeReadWhole) {
  // 2^20 = 1048576 bytes, the largest size accepted and the number quoted in the error for a
  // larger file.
  constexpr std::size_t kLimit = 1 << 20;
  // One long TOML comment ended by a newline, so the text sets nothing and is valid at exactly the
  // limit. The row that adds a '#' only starts a second comment, which leaves the size as the one
  // reason to refuse it.
  std::string largest(kLimit, '#');
  largest.back() = '\n';
  const struct {
    std::string contents;
    bool fail_open;
    // A failure at offset 4 falls inside the 10 bytes of "count = 5\n", after some of them can
    // already have been read.
    std::optional<std::size_t> fail_read_at;
    const char* error;  // empty: read
  } rows[] = {
      {"count = 5\n", true, std::nullopt, "open office.toml: injected failure"},
      {"count = 5\n", false, 4, "read at offset 4: injected failure"},
      {"", false, std::nullopt, ""},
      {largest, false, std::nullopt, ""},
      {largest + "#", false, std::nullopt, "office.toml: too large for a scenario (more than 1048576 bytes)"},
  };
  for (const auto& row : rows) {
    // Each row gets a new file system, so an injected failure does not carry over to the next row.
    FakeFileSystem file_system;
    file_system.files["office.toml"] = Bytes(row.contents);
    file_system.fail_open = row.fail_open;
    file_system.fail_read_at = row.fail_read_at;
    const ScenarioResult result = ReadScenarioFile(file_system, "office.toml");
    EXPECT_EQ(result.error, row.error) << row.error;
    // A scenario must be present exactly when no error is expected, so a result with both, or with
    // neither, fails the test.
    EXPECT_EQ(result.scenario.has_value(), *row.error == '\0') << row.error;
  }
  // No files are added and no failure is injected, so this is the ordinary case of a path that
  // does not exist, with the system's usual wording in the message.
  FakeFileSystem empty;
  EXPECT_EQ(ReadScenarioFile(empty, "missing.toml").error, "open missing.toml: No such file or directory");
}

}  // namespace
}  // namespace kolvento::scenario
