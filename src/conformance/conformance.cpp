/*
 * Counts a run's calls in cells and tests the counts against the shares that a scenario's laws
 * give those cells. The constructor lays out the pattern cells and the counters for population
 * members, Add takes the entries one by one, and Verdict turns the counts so far into tests, a
 * common threshold and the first failing test. Kinds, hours, weekdays and patterns go through
 * Test, which pools thin cells; popularity is summed cell by cell in PopularityOfPattern, because
 * its counts are as many as the population's members. The remaining functions turn a verdict into
 * ids and translated text, joined by DescribeConformance.
 */
#include "conformance/conformance.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "callfile/ole_date.h"
#include "conformance/scenario_rules.h"
#include "l10n/messages.h"
#include "synthesis/weighted_draws.h"

namespace kolvento {
namespace {

constexpr std::int64_t kHoursPerWeek = 168;

// How many of the hours [begin, end) since 1899-12-30 00:00 are hour `k` of
// their week.
std::int64_t HoursOfTheWeek(std::int64_t begin, std::int64_t end, std::int64_t k) {
  // Counts the hours in [0, x) that are hour k of their week; the range's count is then a
  // difference of two such counts. For k = 5 and x = 174 it gives 168 / 168 + 1 = 2, for hours 5
  // and 173, while x = 173 still gives 1.
  const auto before = [k](std::int64_t x) { return x <= k ? 0 : (x - k - 1) / kHoursPerWeek + 1; };
  return before(end) - before(begin);
}

// The cell of each pattern: patterns that make a number in common share one,
// since a number they both make cannot be told to either; patterns of weight
// 0 have none.
std::vector<std::size_t> PatternCells(const scenario::NumberLaw& law, std::size_t& cell_count) {
  // Cells are numbered from 0 and there are at most as many as patterns, so this value can never
  // be a real cell.
  const std::size_t none = law.patterns.size();
  std::vector<std::size_t> root(law.patterns.size());
  std::iota(root.begin(), root.end(), 0);
  // Follows the links to the representative of a group and shortens the path on the way, so that
  // later lookups take fewer steps.
  const auto find = [&root](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  // Joining is transitive: if A overlaps B and B overlaps C, all three share a cell even when A
  // and C have no number in common. Otherwise a number made by both B and C could not be given to
  // one cell.
  for (std::size_t i = 0; i < law.patterns.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (law.patterns[i].weight > 0 && law.patterns[j].weight > 0 &&
          PatternsOverlap(law.patterns[i].pattern, law.patterns[j].pattern, law.digits)) {
        root[find(i)] = find(j);
      }
    }
  }
  std::vector<std::size_t> cells(law.patterns.size(), none);
  std::vector<std::size_t> cell_of_root(law.patterns.size(), none);
  cell_count = 0;
  for (std::size_t i = 0; i < law.patterns.size(); ++i) {
    if (!(law.patterns[i].weight > 0)) continue;
    std::size_t& cell = cell_of_root[find(i)];
    // A group gets its number at its first pattern of positive weight, so the numbers are dense
    // and follow the order of the law.
    if (cell == none) cell = cell_count++;
    cells[i] = cell;
  }
  return cells;
}

template <std::size_t N>
std::vector<std::int64_t> Counts(const std::array<std::int64_t, N>& counts) {
  return {counts.begin(), counts.end()};
}

// One test of counts against a law's shares (any scale).
ConformanceTest Test(ConformanceTestId id, std::span<const std::int64_t> observed, std::span<const double> shares) {
  const double total_share = std::accumulate(shares.begin(), shares.end(), 0.0);
  const auto calls = static_cast<double>(std::accumulate(observed.begin(), observed.end(), std::int64_t{0}));
  // A law that leaves no cell possible (kinds 2 and 3 alone in a file with
  // recordings) expects nothing anywhere, rather than 0 / 0 in every cell.
  std::vector<double> expected(shares.size(), 0.0);
  if (total_share > 0) {
    for (std::size_t i = 0; i < shares.size(); ++i) expected[i] = calls * shares[i] / total_share;
  }
  // Pooling serves the statistic only. The test keeps the counts and expectations of the cells as
  // they were before it, so a reader of the result sees every hour, weekday or kind.
  const PooledCells pooled = Pooled(observed, expected);
  const std::optional<ChiSquare> result = ChiSquareOfCounts(pooled.observed, pooled.expected);
  // Without a result the ChiSquare holds its defaults, among them p = 1, so the reason has to be
  // looked at before the p-value is used.
  ConformanceTest test{id,
                       result ? NotTested::kTested : NotTested::kFewerThanTwoCells,
                       result.value_or(ChiSquare{}),
                       {observed.begin(), observed.end()},
                       std::move(expected)};
  return test;
}

ConformanceTest Untested(ConformanceTestId id, NotTested reason) { return {id, reason, {}, {}, {}}; }

}  // namespace

// Whether some number is made by both patterns, decided position by position, since each '#' is
// filled independently of the others. With digits 0 to 9, "12#" and "1#3" overlap in 123; with
// digits 4 to 6 they do not, as neither the 2 nor the 3 can fill a '#'. Patterns of different
// lengths never overlap.
bool PatternsOverlap(std::string_view a, std::string_view b, std::string_view digits) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool fits = a[i] == '#'   ? (b[i] == '#' ? !digits.empty() : digits.find(b[i]) != std::string_view::npos)
                      : b[i] == '#' ? digits.find(a[i]) != std::string_view::npos
                                    : a[i] == b[i];
    if (!fits) return false;
  }
  return true;
}

// Counts the moments the law can draw, by weekday and hour, because a period rarely holds each
// weekday and hour equally often. The two end hours may be partial and are counted by themselves;
// the whole hours between them are counted by their place in the week, so the work does not grow
// with the length of the period.
std::array<std::array<double, 24>, 7> TicksByWeekdayAndHour(const scenario::TimeLaw& law) {
  const std::int64_t tick = scenario::TickMilliseconds(law.step);
  // The arithmetic below relies on a tick that divides an hour exactly, so that no tick straddles
  // two hours.
  const std::int64_t ticks_per_hour = 3600000 / tick;
  // The start is rounded up and the end down, so both ticks lie within the period and both are
  // counted. With a tick of 1000 ms, a period from 1500 to 4200 ms has the ticks 2, 3 and 4.
  const std::int64_t first_tick = (MillisecondOf(law.from) + tick - 1) / tick;
  const std::int64_t last_tick = MillisecondOf(law.to) / tick;
  std::array<std::array<double, 24>, 7> ticks{};
  // A period shorter than a tick may contain none. All counts then stay 0, and Test reports too
  // few cells.
  if (last_tick < first_tick) return ticks;
  const auto add = [&ticks](std::int64_t hour, double count) {
    ticks[static_cast<std::size_t>(OleWeekday(hour / 24))][static_cast<std::size_t>(hour % 24)] += count;
  };
  const std::int64_t first_hour = first_tick / ticks_per_hour;
  const std::int64_t last_hour = last_tick / ticks_per_hour;
  // Within a single hour the two partial counts below would overlap, so the ticks are counted
  // directly.
  if (first_hour == last_hour) {
    add(first_hour, static_cast<double>(last_tick - first_tick + 1));
    return ticks;
  }
  // With 3600 ticks an hour, ticks 5400 to 10800 give 1800 in hour 1, 3600 in the whole hour 2 and
  // 1 in hour 3: 5401 in all, which is 10800 - 5400 + 1.
  add(first_hour, static_cast<double>((first_hour + 1) * ticks_per_hour - first_tick));
  add(last_hour, static_cast<double>(last_tick - last_hour * ticks_per_hour + 1));
  for (std::int64_t k = 0; k < kHoursPerWeek; ++k) {
    // The range starts after the first hour and stops before the last, as those two have been
    // added already. It is empty when they are neighbours.
    const std::int64_t whole_hours = HoursOfTheWeek(first_hour + 1, last_hour, k);
    add(k, static_cast<double>(whole_hours) * static_cast<double>(ticks_per_hour));
  }
  return ticks;
}

// A null population means that the members are not known; no rank counters are made then, and
// Verdict leaves popularity untested.
ConformanceCounter::ConformanceCounter(const scenario::Scenario& scenario, const PopulationIndex* population)
    : scenario_(scenario), population_(population) {
  if (scenario.numbers) {
    pattern_cells_ = PatternCells(*scenario.numbers, cell_count_);
    pattern_counts_.assign(cell_count_, 0);
    if (population_ != nullptr) {
      rank_counts_.resize(population_->pattern_count());
      for (std::size_t p = 0; p < rank_counts_.size(); ++p) rank_counts_[p].assign(population_->members_of(p), 0);
    }
  }
}

// Only the entry just before is compared, so entries have to come in their order in the file. A
// run of several equal records counts once as a call and otherwise as duplicates, while equal
// records further apart count as separate calls.
void ConformanceCounter::Add(const Entry& entry) {
  // A duplicate repeats a call already counted: the law drew it once.
  if (previous_ && std::ranges::equal(previous_->bytes(), entry.record.bytes())) {
    ++duplicates_;
    return;
  }
  previous_ = entry.record;
  ++calls_;
  kinds_[static_cast<std::size_t>(KindNumber(entry.record.kind()))] += 1;
  hours_[static_cast<std::size_t>(entry.time.hour)] += 1;
  weekdays_[static_cast<std::size_t>(OleWeekday(OleDayNumber(entry.time.date)))] += 1;
  if (scenario_.numbers) {
    const std::string_view number = entry.record.number();
    const scenario::NumberLaw& law = *scenario_.numbers;
    // The first pattern that fits is enough: any other of positive weight that makes the same
    // number overlaps it and so shares its cell.
    for (std::size_t p = 0; p < law.patterns.size(); ++p) {
      if (law.patterns[p].weight > 0 && scenario::PatternMakes(law.patterns[p].pattern, number, law.digits)) {
        pattern_counts_[pattern_cells_[p]] += 1;
        break;
      }
    }
    if (population_ != nullptr) {
      if (const auto place = population_->Find(number)) {
        // The counters are 32 bits wide to keep a large population small in memory. One that wraps
        // to 0 has seen 4294967296 calls, and that is noted as a carry, which RankCount adds back.
        if (++rank_counts_[place->pattern][place->rank] == 0) ++rank_carries_[{place->pattern, place->rank}];
      }
    }
  }
}

// Puts a member's full count together from its 32-bit counter and its carries: a counter of 3 with
// one carry is 4294967299. Reading the counter alone would lose the carries.
std::int64_t ConformanceCounter::RankCount(std::size_t pattern, std::size_t rank) const {
  std::int64_t count = rank_counts_[pattern][rank];
  if (!rank_carries_.empty()) {
    if (const auto carried = rank_carries_.find({pattern, rank}); carried != rank_carries_.end()) {
      count += carried->second << 32;
    }
  }
  return count;
}

std::optional<ChiSquare> ConformanceCounter::PopularityOfPattern(std::size_t pattern,
                                                                 std::span<const double> weights) const {
  // As ChiSquareOfCounts of the cells Pooled makes of the members' counts
  // and the expected counts, the same sums in the same order, but cell by
  // cell: only the last two cells are held, since only the last one, if it
  // expects too little, joins the one before it. A population of a million
  // members would hold 8 bytes a member more for each of those vectors.
  struct Cell {
    std::int64_t observed = 0;
    double expected = 0;
  };
  const std::size_t members = rank_counts_[pattern].size();
  std::int64_t called = 0;
  // The expectations depend on the pattern's total, so all its counts are summed before any cell
  // can be built.
  for (std::size_t r = 0; r < members; ++r) called += RankCount(pattern, r);
  const auto calls = static_cast<double>(called);
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  // Has to equal the default of Pooled for the two ways to give the same cells.
  constexpr double kLeastExpected = 5;
  double statistic = 0;
  bool sound = true;  // every cell expects a positive finite count
  const auto add = [&statistic, &sound](const Cell& cell) {
    // An unsound cell only sets the flag, and the whole result is refused at the end, as
    // ChiSquareOfCounts would refuse it.
    if (!(cell.expected > 0) || !std::isfinite(cell.expected)) sound = false;
    const double difference = static_cast<double>(cell.observed) - cell.expected;
    statistic += difference * difference / cell.expected;
  };
  std::optional<Cell> before_last;
  std::optional<Cell> last;
  std::size_t cells = 0;
  bool open = false;  // whether the last cell still takes neighbours
  for (std::size_t r = 0; r < members; ++r) {
    const double expected = calls * weights[r] / total;
    if (expected <= 0) continue;
    if (!open) {
      // Opening a new cell makes the one before the last final, since only the last can still be
      // joined to its neighbour. With expectations 6, 6, 2 the first 6 is added here when the
      // third cell opens; the 2 then joins the second, which leaves cells of 6 and 8.
      if (before_last) add(*before_last);
      before_last = last;
      last = Cell{};
      ++cells;
    }
    last->observed += RankCount(pattern, r);
    last->expected += expected;
    open = last->expected < kLeastExpected;
  }
  if (open && cells >= 2) {
    before_last->observed += last->observed;
    before_last->expected += last->expected;
    last.reset();
    --cells;
  }
  // This also covers a pattern that was never called, whose expectations are all 0 and which
  // therefore makes no cell.
  if (cells < 2) return std::nullopt;
  if (before_last) add(*before_last);
  if (last) add(*last);
  if (!sound) return std::nullopt;
  return ChiSquareOf(statistic, static_cast<int>(cells) - 1);
}

// Builds the tests in a fixed order: kinds, hours, weekdays, patterns, popularity. A test that
// cannot be made still gets an entry with its reason, so the list has the same five places for
// every scenario. Nothing is changed in the counters.
ConformanceVerdict ConformanceCounter::Verdict(OutputMode format) const {
  ConformanceVerdict verdict;
  verdict.calls = calls_;
  verdict.duplicates = duplicates_;
  if (scenario_.numbers) {
    verdict.members = scenario_.numbers->population == 0 ? NotTested::kNoPopulation
                      : population_ == nullptr           ? NotTested::kSeedUnknown
                                                         : NotTested::kTested;
  }

  // A scenario without a law of kinds is held to the default weights. Setting shares to 0 below
  // needs no rescaling, since Test divides by the sum of the shares.
  std::array<double, 4> kind_shares = scenario_.kinds ? scenario_.kinds->weights : scenario::KindLaw{}.weights;
  if (format == OutputMode::kWithRecordings) kind_shares[2] = kind_shares[3] = 0;  // left out of the file
  verdict.tests.push_back(Test(ConformanceTestId::kKinds, Counts(kinds_), kind_shares));

  if (scenario_.time) {
    const auto ticks = TicksByWeekdayAndHour(*scenario_.time);
    std::array<double, 24> hour_shares{};
    std::array<double, 7> weekday_shares{};
    const std::vector<double> hours = Normalised(scenario_.time->hours);
    const std::vector<double> weekdays = Normalised(scenario_.time->weekdays);
    for (std::size_t d = 0; d < 7; ++d) {
      for (std::size_t h = 0; h < 24; ++h) {
        // The weight of a weekday and hour together is its number of ticks times both law weights;
        // the sums over each side give the shares to test. With equal weights, a period of two
        // Mondays and one of each other weekday makes Monday's share twice that of another day.
        const double share = ticks[d][h] * hours[h] * weekdays[d];
        hour_shares[h] += share;
        weekday_shares[d] += share;
      }
    }
    verdict.tests.push_back(Test(ConformanceTestId::kHours, Counts(hours_), hour_shares));
    verdict.tests.push_back(Test(ConformanceTestId::kWeekdays, Counts(weekdays_), weekday_shares));
  } else {
    verdict.tests.push_back(Untested(ConformanceTestId::kHours, NotTested::kNoTimeLaw));
    verdict.tests.push_back(Untested(ConformanceTestId::kWeekdays, NotTested::kNoTimeLaw));
  }

  if (!scenario_.numbers) {
    verdict.tests.push_back(Untested(ConformanceTestId::kPatterns, NotTested::kNoNumberLaw));
    verdict.tests.push_back(Untested(ConformanceTestId::kPopularity, NotTested::kNoNumberLaw));
  } else {
    const scenario::NumberLaw& law = *scenario_.numbers;
    // Patterns in one cell add up their weights: if the first two of 0.5, 0.3 and 0.2 overlap, the
    // shares are 0.8 and 0.2.
    std::vector<double> cell_shares(cell_count_, 0.0);
    const std::vector<double> weights = [&law] {
      std::vector<double> w;
      for (const scenario::NumberPattern& p : law.patterns) w.push_back(p.weight);
      return Normalised(w);
    }();
    verdict.pattern_cells.resize(cell_count_);
    for (std::size_t p = 0; p < law.patterns.size(); ++p) {
      if (weights[p] > 0) cell_shares[pattern_cells_[p]] += weights[p];
      std::string& cell = verdict.pattern_cells[pattern_cells_[p]];
      cell += (cell.empty() ? "" : ", ") + law.patterns[p].pattern;
    }
    verdict.tests.push_back(Test(ConformanceTestId::kPatterns, pattern_counts_, cell_shares));

    if (law.population == 0) {
      verdict.tests.push_back(Untested(ConformanceTestId::kPopularity, NotTested::kNoPopulation));
    } else if (population_ == nullptr) {
      verdict.tests.push_back(Untested(ConformanceTestId::kPopularity, NotTested::kSeedUnknown));
    } else {
      // Each pattern's members against the popularity law, given how often
      // the pattern was called: the statistics and their degrees add up.
      // The law's weight of each rank is the same in every pattern, and
      // each pattern's total is a sum of the first of them.
      std::size_t most_members = 0;
      // The weights are worked out once, for the largest pattern, and each smaller one uses the
      // beginning of the same array.
      for (const std::vector<std::uint32_t>& counts : rank_counts_)
        most_members = std::max(most_members, counts.size());
      std::vector<double> rank_weights(most_members);
      for (std::size_t r = 0; r < most_members; ++r) {
        // Ranks are stored from 0 but weighed from 1, so the first member's weight is the inverse
        // power of 1 and not of 0.
        rank_weights[r] = law.popularity == scenario::Popularity::kZipf
                              ? InversePower(static_cast<std::int64_t>(r) + 1, law.zipf_exponent)
                              : 1.0;
      }
      double statistic = 0;
      int degrees = 0;
      for (std::size_t p = 0; p < rank_counts_.size(); ++p) {
        const std::span<const double> weights(rank_weights.data(), rank_counts_[p].size());
        // A pattern with too few calls to make two cells adds neither statistic nor degrees, so it
        // does not weigh on the sum. Parts with 3 and 5 degrees give a test with 8.
        if (const std::optional<ChiSquare> part = PopularityOfPattern(p, weights)) {
          statistic += part->statistic;
          degrees += part->degrees;
        }
      }
      // With no usable pattern the degrees are still 0, and ChiSquareOf gives no result. A test
      // that is made carries no cell counts, which are left empty here.
      if (const std::optional<ChiSquare> sum = ChiSquareOf(statistic, degrees)) {
        verdict.tests.push_back({ConformanceTestId::kPopularity, NotTested::kTested, *sum, {}, {}});
      } else {
        verdict.tests.push_back(Untested(ConformanceTestId::kPopularity, NotTested::kFewerThanTwoCells));
      }
    }
  }

  const auto tested =
      std::ranges::count_if(verdict.tests, [](const ConformanceTest& t) { return t.not_tested == NotTested::kTested; });
  // Dividing the rate among the tests made keeps the chance of a false alarm over all of them
  // within that rate: with five tests, each may fail at a fifth of it. The maximum avoids a
  // division by 0 when no test was made.
  verdict.threshold = kConformanceFalseAlarmRate / static_cast<double>(std::max<std::ptrdiff_t>(tested, 1));
  verdict.tested = tested;
  // The failing test is the first in the order of the list, not the one with the smallest p. A p
  // equal to the threshold still passes.
  for (std::size_t i = 0; i < verdict.tests.size(); ++i) {
    const ConformanceTest& test = verdict.tests[i];
    if (test.not_tested == NotTested::kTested && test.result.p_value < verdict.threshold) {
      verdict.failing = i;
      break;
    }
  }
  return verdict;
}

// Gives ids that are not translated, unlike NotTestedWords, so they read the same in any language.
// A test that was made has no reason and gets an empty string.
std::string_view NotTestedId(NotTested reason) {
  switch (reason) {
    case NotTested::kTested:
      break;
    case NotTested::kFewerThanTwoCells:
      return "fewer-than-two-cells";
    case NotTested::kNoTimeLaw:
      return "no-time-law";
    case NotTested::kNoNumberLaw:
      return "no-number-law";
    case NotTested::kNoPopulation:
      return "no-population";
    case NotTested::kSeedUnknown:
      return "seed-unknown";
  }
  return "";
}

std::string NotTestedWords(NotTested reason) {
  switch (reason) {
    case NotTested::kTested:
      break;
    case NotTested::kFewerThanTwoCells:
      return Tr("not tested: fewer than two cells to compare");
    case NotTested::kNoTimeLaw:
      return Tr("not tested: the scenario has no [time]");
    case NotTested::kNoNumberLaw:
      return Tr("not tested: the scenario has no [numbers]");
    case NotTested::kNoPopulation:
      return Tr("not tested: the scenario has no population");
    case NotTested::kSeedUnknown:
      return Tr("not tested: seed unknown");
  }
  return "";
}

// The untranslated counterpart of ConformanceTestName.
std::string_view ConformanceTestIdText(ConformanceTestId id) {
  switch (id) {
    case ConformanceTestId::kKinds:
      return "kinds";
    case ConformanceTestId::kHours:
      return "hours";
    case ConformanceTestId::kWeekdays:
      return "weekdays";
    case ConformanceTestId::kPatterns:
      return "patterns";
    case ConformanceTestId::kPopularity:
      return "popularity";
  }
  return "";
}

std::string ConformanceTestName(ConformanceTestId id) {
  switch (id) {
    case ConformanceTestId::kKinds:
      return Tr("kinds");
    case ConformanceTestId::kHours:
      return Tr("hours of the day");
    case ConformanceTestId::kWeekdays:
      return Tr("days of the week");
    case ConformanceTestId::kPatterns:
      return Tr("patterns");
    case ConformanceTestId::kPopularity:
      return Tr("popularity");
  }
  return "";
}

// A very small p, including one that has come out as 0, is shown as a bound instead of a figure.
// Others keep three significant digits: 0.04567 becomes 0.0457.
std::string PValueNumber(double p_value) {
  if (p_value < kSmallestShownPValue) return FormatMessage("< %g", kSmallestShownPValue);
  return FormatMessage("%.3g", p_value);
}

// The bound and the figure are separate translated formats, so a translation can word each as a
// whole.
std::string PValueWords(double p_value) {
  if (p_value < kSmallestShownPValue) return FormatMessage(Tr("p < %g"), kSmallestShownPValue);
  return FormatMessage(Tr("p = %.3g"), p_value);
}

// Names both levels, since they differ once there are several tests: the threshold applies to one
// test, the rate to all together. The rate is shown in per cent, so 0.001 would read as 0.1 %.
std::string TestLevelWords(const ConformanceVerdict& verdict) {
  return FormatMessage(Tr("a test fails when its p is below %.2g, for a false-alarm rate of %g %%"), verdict.threshold,
                       kConformanceFalseAlarmRate * 100);
}

std::string DescribeConformance(const ConformanceVerdict& verdict) {
  std::string text = "  " +
                     FormatMessage(Tr("conformance to the scenario (%s calls; %s duplicates left out):"),
                                   std::to_string(verdict.calls).c_str(), std::to_string(verdict.duplicates).c_str()) +
                     "\n";
  for (const ConformanceTest& test : verdict.tests) {
    std::string result;
    if (test.not_tested == NotTested::kTested) {
      // A test that was made has at least one degree, so the conversion to unsigned for the plural
      // form cannot wrap.
      const auto degrees = test.result.degrees;
      result = PValueWords(test.result.p_value) + " (" +
               FormatMessage(TrPlural("chi-square %.4g, %d degree of freedom", "chi-square %.4g, %d degrees of freedom",
                                      static_cast<unsigned long>(degrees)),
                             test.result.statistic, degrees) +
               ")";
    } else {
      result = NotTestedWords(test.not_tested);
    }
    text += "    " + ConformanceTestName(test.id) + ": " + result + "\n";
  }
  if (verdict.members == NotTested::kTested) {
    text += "    " + std::string(Tr("population membership: every number is a member")) + "\n";
  } else if (verdict.members == NotTested::kSeedUnknown) {
    text += "    " + std::string(Tr("population membership")) + ": " + NotTestedWords(verdict.members) + "\n";
  }
  const std::string level = TestLevelWords(verdict);
  // Has to come before the check for a failing test: with no tests there is none failing either,
  // and the text would say that the run conforms.
  if (verdict.tested == 0) return text + "  " + Tr("conformance not tested: no test could be made") + "\n";
  if (!verdict.failing) return text + "  " + FormatMessage(Tr("conforms (%s)"), level.c_str()) + "\n";
  const ConformanceTest& failing = verdict.tests[*verdict.failing];
  return text + "  " +
         FormatMessage(Tr("does not conform: %s, %s (%s)"), ConformanceTestName(failing.id).c_str(),
                       PValueWords(failing.result.p_value).c_str(), level.c_str()) +
         "\n";
}

}  // namespace kolvento
