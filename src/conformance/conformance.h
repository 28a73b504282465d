#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "callfile/call_file_reader.h"
#include "conformance/chi_square.h"
#include "conformance/population_index.h"
#include "scenario/scenario.h"

namespace kolvento {

// Whether a file's calls follow the laws of their scenario: observed against
// expected counts of the kinds, the hours of the day, the days of the week,
// the patterns' shares and, with the seed's population, how often each
// member calls. Each is a chi-square test on cells pooled to an expected
// count of at least 5; together they hold a family-wise false-alarm rate by
// Bonferroni's bound: a file made from the scenario fails one of them with
// probability at most kConformanceFalseAlarmRate.
inline constexpr double kConformanceFalseAlarmRate = 0.001;

enum class NotTested {
  kTested,
  kFewerThanTwoCells,  // nothing to compare: the law leaves one cell, or the file too few calls
  kNoTimeLaw,          // the scenario has no [time]: its calls follow the default law
  kNoNumberLaw,        // the scenario has no [numbers]
  kNoPopulation,       // population 0: every number is fresh
  kSeedUnknown,        // without the seed, the population's members are unknown
};

// Which law a test compares the calls with. The order is the order in
// which a verdict makes its tests.
enum class ConformanceTestId { kKinds, kHours, kWeekdays, kPatterns, kPopularity };

struct ConformanceTest {
  ConformanceTestId id = ConformanceTestId::kKinds;
  NotTested not_tested = NotTested::kTested;
  ChiSquare result;  // when tested
  // The counts compared, cell by cell before pooling, and what the law
  // expects of each: of the kinds, the hours (0 to 23), the days of the week
  // (Monday first) and the pattern cells. Empty for the popularity test,
  // whose cells are the population's members.
  std::vector<std::int64_t> observed;
  std::vector<double> expected;
};

struct ConformanceVerdict {
  std::vector<ConformanceTest> tests;
  std::uint64_t calls = 0;             // counted: every entry but the duplicates
  std::uint64_t duplicates = 0;        // entries equal to the one before, left out of the counts
  double threshold = 0;                // each test's level: the family's rate over the tests made
  std::ptrdiff_t tested = 0;           // tests made
  std::optional<std::size_t> failing;  // the first test below the threshold, in tests
  // Whether each number was checked to be a member of the seed's population:
  // kTested with the seed, kSeedUnknown without, kNoPopulation (or
  // kNoNumberLaw) when there is none to be a member of.
  NotTested members = NotTested::kNoNumberLaw;
  // The patterns of each cell of the pattern test, joined by ", ".
  std::vector<std::string> pattern_cells;

  // Never for a file on which no test could be made.
  bool conforms() const { return tested > 0 && !failing; }
};

// Counts the calls of a file for the conformance test.
class ConformanceCounter {
 public:
  // `population`: the seed's population, when the seed is known.
  ConformanceCounter(const scenario::Scenario& scenario, const PopulationIndex* population);

  void Add(const Entry& entry);

  ConformanceVerdict Verdict(OutputMode format) const;

 private:
  std::int64_t RankCount(std::size_t pattern, std::size_t rank) const;
  // The popularity test of one pattern's members, whose ranks the law
  // weighs by `weights`, one a member.
  std::optional<ChiSquare> PopularityOfPattern(std::size_t pattern, std::span<const double> weights) const;

  const scenario::Scenario& scenario_;
  const PopulationIndex* population_;
  std::vector<std::size_t> pattern_cells_;  // each pattern's cell: overlapping patterns share one
  std::size_t cell_count_ = 0;
  std::array<std::int64_t, 4> kinds_{};
  std::array<std::int64_t, 24> hours_{};
  std::array<std::int64_t, 7> weekdays_{};
  std::vector<std::int64_t> pattern_counts_;
  // How often each member called, per pattern, per member: the low 32 bits,
  // and the carries of the rare one that passed them (in a file of more
  // than 2 TB). A million members take 4 MB.
  std::vector<std::vector<std::uint32_t>> rank_counts_;
  std::map<std::pair<std::size_t, std::size_t>, std::int64_t> rank_carries_;
  std::uint64_t calls_ = 0;
  std::uint64_t duplicates_ = 0;
  std::optional<CallRecord> previous_;
};

// The number of ticks of the scenario's span in each hour of each day of
// the week (Monday first), counted without visiting them.
std::array<std::array<double, 24>, 7> TicksByWeekdayAndHour(const scenario::TimeLaw& law);

// Whether two patterns make a number in common.
bool PatternsOverlap(std::string_view a, std::string_view b, std::string_view digits);

// The verdict in a few lines of the user's language, indented by two.
std::string DescribeConformance(const ConformanceVerdict& verdict);

// The least p-value shown as a number. The tail of a far-off count goes on
// below it into the subnormal doubles and to 0, whose digits would be the
// rounding's rather than the test's.
inline constexpr double kSmallestShownPValue = 1e-300;

// A p-value for people: "0.0123", or "< 1e-300" below kSmallestShownPValue.
std::string PValueNumber(double p_value);
// The same with its name, in the user's language: "p = 0.0123", "p < 1e-300".
std::string PValueWords(double p_value);

// When a test of the verdict fails, in the user's language: "a test fails
// when its p is below 0.0002, for a false-alarm rate of 0.1 %".
std::string TestLevelWords(const ConformanceVerdict& verdict);

// "hours": a stable id of a test, for JSON and for the report's page.
std::string_view ConformanceTestIdText(ConformanceTestId id);

// A test's name in the user's language: "hours of the day".
std::string ConformanceTestName(ConformanceTestId id);

// Why a test was not made, in the user's language: "not tested: seed unknown".
std::string NotTestedWords(NotTested reason);

// "seed-unknown": a stable id for why a test was not made, for JSON.
std::string_view NotTestedId(NotTested reason);

}  // namespace kolvento
