#include "synthesis/number_law.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "conformance/chi_square.h"

namespace kolvento {
namespace {

scenario::NumberLaw Law(std::vector<scenario::NumberPattern> patterns, std::int64_t population,
                        std::vector<std::string> include = {}, std::string digits = "0123456789") {
  scenario::NumberLaw law;
  law.patterns = std::move(patterns);
  law.population = population;
  law.include = std::move(include);
  law.digits = std::move(digits);
  return law;
}

bool Matches(const std::string& pattern, const std::string& number, const std::string& digits) {
  if (pattern.size() != number.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '#' ? digits.find(number[i]) == std::string::npos : pattern[i] != number[i]) return false;
  }
  return true;
}

std::int64_t Sum(const std::vector<std::int64_t>& values) {
  return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

TEST(NumberLawTest, ThePopulationIsSplitByWeightByTheLargestRemainder) {
  struct Case {
    const char* comment;
    scenario::NumberLaw law;
    std::vector<std::int64_t> included;
    std::vector<std::int64_t> expected;
  };
  const Case cases[] = {
      {"even weights", Law({{"#####", 1}, {"######", 1}}, 10), {0, 0}, {5, 5}},
      {"3.33 and 6.67: the larger remainder takes the one left",
       Law({{"#####", 1}, {"######", 2}}, 10),
       {0, 0},
       {3, 7}},
      {"equal remainders: the first pattern first",
       Law({{"#####", 1}, {"#####", 1}, {"#####", 1}}, 10),
       {0, 0, 0},
       {4, 3, 3}},
      {"a tiny weight still gets one member", Law({{"#####", 1}, {"######", 1000}}, 100), {0, 0}, {1, 99}},
      {"a pattern holds no more than it can make; the rest go to the others",
       Law({{"1#", 9}, {"#####", 1}}, 100),
       {0, 0},
       {10, 90}},
      {"include numbers above a pattern's share raise it", Law({{"#####", 1}, {"######", 1}}, 10), {7, 0}, {7, 3}},
      {"a pattern of weight 0 holds its include numbers alone", Law({{"#####", 0}, {"######", 1}}, 5), {1, 0}, {1, 4}},
      {"fewer members than patterns: one each all the same",
       Law({{"1#", 1}, {"2#", 1}, {"3#", 1}, {"4#", 1}}, 3),
       {0, 0, 0, 0},
       {1, 1, 1, 1}},
      {"weights far beyond a double's sum", Law({{"#####", 1e308}, {"######", 1e308}}, 4), {0, 0}, {2, 2}},
  };
  for (const Case& c : cases) {
    const std::vector<std::int64_t> quotas = MemberQuotas(c.law, c.included);
    EXPECT_EQ(quotas, c.expected) << c.comment;
  }
}

// Whatever the weights, the shares add up to the population, and each is
// within one of its weight's share once the bounds are met.
TEST(NumberLawTest, SharesAddUpToThePopulation) {
  std::mt19937 engine(3);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(engine() % 12);
    std::vector<scenario::NumberPattern> patterns;
    patterns.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) patterns.push_back({"########", static_cast<double>(engine() % 1000) / 7});
    patterns[0].weight = 1;
    const std::int64_t population = n + static_cast<std::int64_t>(engine() % 100000);
    const scenario::NumberLaw law = Law(patterns, population);
    const std::vector<std::int64_t> quotas = MemberQuotas(law, std::vector<std::int64_t>(patterns.size()));
    ASSERT_EQ(Sum(quotas), population) << round;
    double total = 0;
    for (const auto& pattern : patterns) total += pattern.weight;
    for (int i = 0; i < n; ++i) {
      const double share = static_cast<double>(population) * patterns[i].weight / total;
      if (patterns[i].weight > 0) {
        EXPECT_GE(quotas[i], 1);
        // Off by one from rounding, and by one more for each pattern whose
        // share was below the one member it must have.
        EXPECT_LE(std::fabs(static_cast<double>(quotas[i]) - share), n) << round;
      } else {
        EXPECT_EQ(quotas[i], 0);
      }
    }
  }
}

struct PopulationCase {
  const char* comment;
  scenario::NumberLaw law;
  std::int64_t members;  // the population, unless patterns that overlap run out
};

const PopulationCase kPopulations[] = {
    {"two patterns, a few include numbers",
     Law({{"48#########", 3}, {"19###", 1}}, 3000, {"48600100200", "19112", "48500000000"}), 3000},
    {"a pattern used up whole: every number it makes", Law({{"7##", 1}, {"8#####", 1}}, 1100), 1100},
    // '1#' and '#1' get 10 each, all they make, but share "11", which the
    // include number gives to '1#': '#1' runs out one short.
    {"overlapping patterns share no member", Law({{"1#", 1}, {"#1", 1}, {"##", 1}}, 60, {"11"}), 59},
    {"few digits, and a pattern without '#'", Law({{"5#", 1}, {"600", 1}}, 3, {}, "05"), 3},
    {"more numbers than a draw's bound: each drawn digit by digit", Law({{"##########", 1}}, 5000, {"0000000009"}),
     5000},
    {"an include number of a pattern of weight 0", Law({{"19###", 0}, {"########", 1}}, 50, {"19000", "12345678"}), 50},
    {"every number of a pattern, and an include number only a pattern of weight 0 makes",
     Law({{"1#", 1}, {"2", 0}}, 11, {"2"}), 11},
    // The reader counts '1#' and '#1' as 20 numbers; they share "11", which '1#' draws first.
    {"two patterns that share a number: a population of 20 comes out as 19", Law({{"1#", 1}, {"#1", 1}}, 20), 19},
};

// The population holds distinct numbers, each of the pattern it belongs to,
// the include numbers first in the order given, as many as asked.
TEST(NumberLawTest, APopulationIsDistinctNumbersOfTheirPatterns) {
  for (const PopulationCase& c : kPopulations) {
    const NumberLaw numbers(c.law, 99);
    std::set<std::string> all;
    std::int64_t count = 0;
    for (std::size_t p = 0; p < numbers.pattern_count(); ++p) {
      const std::vector<std::string> members = numbers.Members(p);
      for (const std::string& member : members) {
        EXPECT_TRUE(Matches(c.law.patterns[p].pattern, member, c.law.digits)) << c.comment << ": " << member;
        EXPECT_TRUE(all.insert(member).second) << c.comment << ": " << member << " twice";
        ++count;
      }
      // The include numbers of this pattern hold its top ranks, in the order given.
      std::vector<std::string> expected_top;
      for (const std::string& number : c.law.include) {
        if (PatternOf(c.law, number) == p) expected_top.push_back(number);
      }
      ASSERT_GE(members.size(), expected_top.size()) << c.comment;
      EXPECT_TRUE(std::equal(expected_top.begin(), expected_top.end(), members.begin())) << c.comment;
    }
    EXPECT_EQ(count, c.members) << c.comment;
    for (const std::string& number : c.law.include) EXPECT_TRUE(all.contains(number)) << c.comment << ": " << number;
  }
}

TEST(NumberLawTest, APatternUsedUpHoldsEveryNumberItMakes) {
  const NumberLaw numbers(kPopulations[1].law, 5);
  const std::vector<std::string> members = numbers.Members(0);
  EXPECT_EQ(std::set<std::string>(members.begin(), members.end()).size(), 100u);
  EXPECT_EQ(numbers.Members(1).size(), 1000u);
}

// The population depends on the seed alone, so every part of a run draws
// the same one; another seed draws another.
TEST(NumberLawTest, ThePopulationFollowsTheSeed) {
  const scenario::NumberLaw law = Law({{"#########", 1}}, 1000);
  EXPECT_EQ(NumberLaw(law, 1).Members(0), NumberLaw(law, 1).Members(0));
  EXPECT_NE(NumberLaw(law, 1).Members(0), NumberLaw(law, 2).Members(0));
}

// Uniform popularity calls every member as often as any; Zipf's calls rank r
// in proportion to r^-s.
TEST(NumberLawTest, MembersAreCalledByThePopularityLaw) {
  for (const scenario::Popularity popularity : {scenario::Popularity::kUniform, scenario::Popularity::kZipf}) {
    for (const double exponent : {0.8, 1.0, 1.6}) {
      scenario::NumberLaw law = Law({{"#######", 1}}, 40);
      law.popularity = popularity;
      law.zipf_exponent = exponent;
      const NumberLaw numbers(law, 8);
      const std::vector<std::string> members = numbers.Members(0);
      std::map<std::string, std::size_t> rank_of;
      for (std::size_t r = 0; r < members.size(); ++r) rank_of[members[r]] = r;
      std::vector<std::int64_t> calls(members.size());
      Mt19937Source random(21);
      std::array<char, 32> scratch{};
      for (int i = 0; i < 200000; ++i) ++calls[rank_of.at(std::string(numbers.Next(random, scratch)))];
      std::vector<double> expected(members.size());
      for (std::size_t r = 0; r < members.size(); ++r) {
        expected[r] = popularity == scenario::Popularity::kZipf ? std::pow(static_cast<double>(r + 1), -exponent) : 1;
      }
      const ChiSquare fit = ChiSquareTest(calls, expected);
      EXPECT_GT(fit.p_value, 1e-6) << "chi-square " << fit.statistic << " on " << fit.degrees << " degrees, exponent "
                                   << exponent;
    }
  }
}

// Without a population every call draws a fresh number of its pattern, of
// the digits given.
TEST(NumberLawTest, FreshNumbersAreOfTheirPatternAndDigits) {
  const scenario::NumberLaw law = Law({{"0048#########", 1}, {"6##", 3}}, 0, {}, "379");
  const NumberLaw numbers(law, 4);
  Mt19937Source random(5);
  std::array<char, 32> scratch{};
  std::set<char> drawn;
  std::vector<std::int64_t> by_pattern(2);
  for (int i = 0; i < 100000; ++i) {
    const std::string number(numbers.Next(random, scratch));
    const bool first = Matches("0048#########", number, "379");
    ASSERT_TRUE(first || Matches("6##", number, "379")) << number;
    ++by_pattern[first ? 0 : 1];
    for (std::size_t k = first ? 4 : 1; k < number.size(); ++k) drawn.insert(number[k]);
  }
  EXPECT_EQ(drawn, (std::set<char>{'3', '7', '9'}));
  const std::vector<double> weights = {1, 3};
  EXPECT_GT(ChiSquareTest(by_pattern, weights).p_value, 1e-6);
}

}  // namespace
}  // namespace kolvento
