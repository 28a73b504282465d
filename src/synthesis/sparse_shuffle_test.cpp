#include "synthesis/sparse_shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "test_support/scripted_random_source.h"

namespace kolvento {
namespace {

// The shuffle written out over the whole list of indices, as the population's
// draws are defined: step j swaps places j and j + draw(n - j).
std::vector<std::uint32_t> DenseShuffle(std::uint32_t n, std::uint32_t steps, RandomSource& random) {
  std::vector<std::uint32_t> places(n);
  std::iota(places.begin(), places.end(), 0u);
  std::vector<std::uint32_t> given;
  for (std::uint32_t j = 0; j < steps; ++j) {
    std::swap(places[j], places[j + random.Draw(n - j)]);
    given.push_back(places[j]);
  }
  return given;
}

std::vector<std::uint32_t> Sparse(std::uint32_t n, std::uint32_t steps, RandomSource& random) {
  SparseShuffle shuffle(n);
  std::vector<std::uint32_t> given;
  for (std::uint32_t j = 0; j < steps; ++j) {
    EXPECT_FALSE(shuffle.done()) << "step " << j << " of " << n;
    given.push_back(shuffle.Next(random));
  }
  return given;
}

// The same draws give the same indices as the shuffle of the whole list, so
// holding only the moved places changes nothing a seed makes: to the end
// (a permutation, each place met), part of the way, and over a table grown
// many times.
TEST(SparseShuffleTest, GivesWhatTheWholeListsShuffleGives) {
  struct Case {
    const char* comment;
    std::uint32_t n;
    std::uint32_t steps;
  };
  const Case cases[] = {
      {"one index", 1, 1},
      {"to the end", 1000, 1000},
      {"part of the way", 100000, 3000},
      {"a table grown many times", 1 << 20, 200000},
  };
  for (const Case& c : cases) {
    Mt19937Source dense_random(c.n);
    Mt19937Source sparse_random(c.n);
    const std::vector<std::uint32_t> sparse = Sparse(c.n, c.steps, sparse_random);
    EXPECT_EQ(sparse, DenseShuffle(c.n, c.steps, dense_random)) << c.comment;
    std::vector<std::uint32_t> sorted = sparse;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << c.comment << ": an index twice";
    EXPECT_LT(sorted.back(), c.n) << c.comment;
  }
}

// The steps' draws, and the places they swap: a draw of 0 keeps an index in
// place, the last step has one place left; and the largest n, whose places
// reach 2^32 - 2.
TEST(SparseShuffleTest, EachStepSwapsThePlaceItDraws) {
  test::ScriptedRandomSource random({2, 0, 1, 0});
  SparseShuffle shuffle(4);
  EXPECT_EQ(shuffle.Next(random), 2u);  // [2, 1, 0, 3]
  EXPECT_EQ(shuffle.Next(random), 1u);  // draw 0: place 1 keeps 1
  EXPECT_EQ(shuffle.Next(random), 3u);  // places 2 and 3 swap: [2, 1, 3, 0]
  EXPECT_FALSE(shuffle.done());
  EXPECT_EQ(shuffle.Next(random), 0u);
  EXPECT_TRUE(shuffle.done());
  EXPECT_EQ(random.bounds(), (std::vector<std::uint32_t>{4, 3, 2, 1}));

  // The most numbers a pattern is shuffled for, 2^32 - 1: its last place,
  // 2^32 - 2, is held like any other.
  constexpr std::uint32_t kMost = 0xFFFFFFFF;
  test::ScriptedRandomSource far({kMost - 1, 0, kMost - 3});
  SparseShuffle large(kMost);
  EXPECT_EQ(large.Next(far), kMost - 1);  // the last place; place 0's index moves there
  EXPECT_EQ(large.Next(far), 1u);
  EXPECT_EQ(large.Next(far), 0u);  // place 2 + (2^32 - 4) is the last place again
}

}  // namespace
}  // namespace kolvento
