#include "conformance/population_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synthesis/number_law.h"
#include "test_support/scenario_file_bytes.h"

namespace kolvento {
namespace {

// Three patterns: one that the population uses up (100 numbers), one of
// another length, one of the first's length that shares no number with it;
// an include number leads the second.
constexpr std::string_view kThreePatterns = R"(
[numbers]
digits = "0123456789"
patterns = [ { pattern = "19##", weight = 50 }, { pattern = "0048#####", weight = 30 },
             { pattern = "20##", weight = 20 } ]
population = 300
popularity = "zipf"
include = ["004812345"]
)";

TEST(PopulationIndexTest, EveryMemberIsFoundAtItsPatternAndRankAndNothingElseIs) {
  const scenario::Scenario scenario = test::ScenarioOf(kThreePatterns);
  for (const std::uint32_t seed : {1U, 2U, 77U}) {
    const PopulationIndex index(*scenario.numbers, seed);
    const NumberLaw law(*scenario.numbers, seed);
    ASSERT_EQ(index.pattern_count(), 3U);
    std::size_t total = 0;
    for (std::size_t p = 0; p < index.pattern_count(); ++p) {
      const std::vector<std::string> members = law.Members(p);
      ASSERT_EQ(index.members_of(p), members.size()) << "pattern " << p;
      for (std::size_t rank = 0; rank < members.size(); ++rank) {
        const auto place = index.Find(members[rank]);
        ASSERT_TRUE(place.has_value()) << members[rank] << " of pattern " << p;
        EXPECT_EQ(place->pattern, p) << members[rank];
        EXPECT_EQ(place->rank, rank) << members[rank];
      }
      total += members.size();
    }
    EXPECT_EQ(index.size(), total) << "seed " << seed;
    EXPECT_EQ(index.members_of(0), 100U) << "the pattern is used up";
    EXPECT_EQ(index.Find("004812345")->rank, 0U) << "the include number leads its pattern";
    // Not members: a number of no pattern, a pattern's prefix, a member with
    // a digit more, one not drawn (the third pattern holds 60 of 100), text.
    std::size_t third_left_out = 0;
    for (int i = 0; i < 100; ++i) {
      const std::string number = (i < 10 ? "200" : "20") + std::to_string(i);
      third_left_out += index.Find(number) ? 0 : 1;
    }
    EXPECT_EQ(third_left_out, 100 - index.members_of(2));
    for (const std::string_view stranger : {"2999", "19", "1900x", "19000", "", "abcd", "0048"}) {
      EXPECT_FALSE(index.Find(stranger).has_value()) << "'" << stranger << "'";
    }
  }
}

TEST(PopulationIndexTest, APopulationOfOneIsFound) {
  const scenario::Scenario scenario = test::ScenarioOf(R"(
[numbers]
patterns = [ { pattern = "5###", weight = 1 } ]
population = 1
)");
  const PopulationIndex index(*scenario.numbers, 3);
  const std::string member = NumberLaw(*scenario.numbers, 3).Members(0).at(0);
  ASSERT_EQ(index.size(), 1U);
  EXPECT_EQ(index.Find(member)->rank, 0U);
  EXPECT_FALSE(index.Find(member == "5000" ? "5001" : "5000").has_value());
}

// A scenario built in code may make numbers of other characters than
// digits: they are held as they are, and found as well.
TEST(PopulationIndexTest, MembersOfOtherCharactersThanDigitsAreFoundToo) {
  scenario::NumberLaw law;
  law.digits = "0123456789";
  law.patterns = {{"x#", 1}, {"##", 1}};
  law.population = 20;
  const PopulationIndex index(law, 5);
  const NumberLaw drawn(law, 5);
  ASSERT_EQ(index.size(), 20U);
  for (std::size_t p = 0; p < 2; ++p) {
    const std::vector<std::string> members = drawn.Members(p);
    for (std::size_t rank = 0; rank < members.size(); ++rank) {
      const auto place = index.Find(members[rank]);
      ASSERT_TRUE(place.has_value()) << members[rank];
      EXPECT_EQ(place->pattern, p) << members[rank];
      EXPECT_EQ(place->rank, rank) << members[rank];
    }
  }
  EXPECT_FALSE(index.Find("y1").has_value());
  EXPECT_FALSE(index.Find("x").has_value());
}

}  // namespace
}  // namespace kolvento
