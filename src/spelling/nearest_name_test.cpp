#include "spelling/nearest_name.h"

#include <gtest/gtest.h>

#include <array>

namespace kolvento {
namespace {

TEST(NearestNameTest, CountsEachEditOnce) {
  const struct {
    const char* from;
    const char* to;
    std::size_t edits;
  } cases[] = {
      {"weight", "weights", 1},    // a letter dropped
      {"weightss", "weights", 1},  // one added
      {"wieght", "weight", 1},     // two swapped
      {"count", "cuont", 1},       //
      {"seed", "sead", 1},         // one changed
      {"kinds", "kinds", 0},       //
      {"", "time", 4},             //
      {"time", "", 4},             //
      {"recording", "report", 5},  //
      {"ca", "abc", 3},            // a swap, then an insertion between: not counted as 2
      {"duplicates", "duplicate", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditDistance(c.from, c.to), c.edits) << c.from << " -> " << c.to;
    EXPECT_EQ(EditDistance(c.to, c.from), c.edits) << c.to << " -> " << c.from << ": not symmetric";
  }
}

TEST(NearestNameTest, OffersOnlyANameThatIsClose) {
  // The keys of a scenario's top and of [kinds], and kolvento-damage's options.
  constexpr std::array<std::string_view, 8> top = {"count", "seed",  "recordings", "duplicates",
                                                   "time",  "kinds", "numbers",    "codes"};
  constexpr std::array<std::string_view, 1> kinds = {"weights"};
  constexpr std::array<std::string_view, 10> options = {"from", "seed",  "count",      "recordings", "scenario",
                                                        "rule", "entry", "entry-seed", "output",     "all"};
  const struct {
    const char* given;
    std::span<const std::string_view> known;
    std::optional<std::string> nearest;
  } cases[] = {
      {"weight", kinds, "weights"},
      {"wieghts", kinds, "weights"},
      {"w", kinds, "weights"},  // the start of one name only
      {"colour", top, std::nullopt},
      {"time-zone", top, std::nullopt},
      {"cont", top, "count"},
      {"recording", top, "recordings"},
      {"code", top, "codes"},
      {"number", top, "numbers"},
      {"c", top, std::nullopt},  // the start of count and of codes
      {"sede", options, "seed"},
      {"entry_seed", options, "entry-seed"},
      {"rec", options, "recordings"},
      {"out", options, "output"},    // though two edits from count
      {"al", options, "all"},        // one edit, fewer than its two letters
      {"x", options, std::nullopt},  // one edit from nothing it could mean
      {"ruler", options, "rule"},
      {"scenarios", options, "scenario"},
      {"entries", options, std::nullopt},  // three edits from entry
      {"", options, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestName(c.given, c.known), c.nearest) << "'" << c.given << "'";
}

}  // namespace
}  // namespace kolvento
