#include "test_support/scripted_random_source.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kolvento::test {
namespace {

using Draws = std::vector<std::uint32_t>;

TEST(ScriptedRandomSourceTest, AnswersInOrderThenZeroAndKeepsTheBounds) {
  ScriptedRandomSource source({4, 0, 998});
  RandomSource& random = source;  // drawn through the interface, as the code under test does
  EXPECT_EQ(random.Draw(5), 4u);
  EXPECT_EQ(random.Draw(1), 0u);
  EXPECT_EQ(random.Draw(999), 998u);
  EXPECT_EQ(source.left(), 0u);
  EXPECT_EQ(random.Draw(100), 0u) << "past the script";
  EXPECT_EQ(source.bounds(), (Draws{5, 1, 999, 100}));
}

// A mistake in a script must stop the test, not hand the code a draw it can
// never get.
TEST(ScriptedRandomSourceTest, AnswerBeyondItsBoundThrows) {
  struct Case {
    std::uint32_t answer;
    std::uint32_t bound;
  };
  for (const Case c : {Case{10, 10}, Case{11, 10}, Case{1, 1}, Case{4294967295u, 4294967295u}}) {
    ScriptedRandomSource source({0, c.answer});
    EXPECT_EQ(source.Draw(3), 0u);
    try {
      source.Draw(c.bound);
      ADD_FAILURE() << c.answer << " of " << c.bound << " was given";
    } catch (const std::out_of_range& error) {
      EXPECT_EQ(std::string(error.what()), "scripted draw 2 answers " + std::to_string(c.answer) +
                                               ", beyond its bound " + std::to_string(c.bound));
    }
  }
}

}  // namespace
}  // namespace kolvento::test
