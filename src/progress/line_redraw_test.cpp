#include "progress/line_redraw.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento {
namespace {

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Each redraw goes back over every row the line before it takes at the
// terminal's width now: one while the width holds or grows; after a
// narrowing, as many as the earlier line wraps onto, all cleared.
TEST(LineRedrawTest, GoesBackOverEveryRowOfTheLineBefore) {
  const std::string wide = Repeated("#", 95);    // drawn at 120 columns
  const std::string polish = Repeated("ó", 70);  // 70 columns in 140 bytes
  const struct {
    const char* comment;
    std::vector<std::pair<std::string, int>> earlier;  // lines drawn before, with the width then
    std::string line;
    int columns;
    std::string bytes;
  } cases[] = {
      {"the first line: its row", {}, "a", 80, "\ra\033[K"},
      {"the width held: the one row, its rest cleared", {{"abc", 80}}, "ab", 80, "\rab\033[K"},
      {"wider now: still one row", {{wide, 120}}, "ab", 200, "\rab\033[K"},
      {"narrowed, the line still fits", {{"abc", 80}}, "ab", 60, "\rab\033[K"},
      {"narrowed to 60: 95 columns wrap onto 2 rows", {{wide, 120}}, "ab", 60, "\r\033[A\033[Jab"},
      {"narrowed to 30: onto 4 rows", {{wide, 120}}, "ab", 30, "\r\033[A\033[A\033[A\033[Jab"},
      {"exactly one row's worth", {{Repeated("#", 60), 120}}, "ab", 60, "\rab\033[K"},
      {"one column more than a row", {{Repeated("#", 61), 120}}, "ab", 60, "\r\033[A\033[Jab"},
      {"characters, not bytes", {{polish, 80}}, "ab", 60, "\r\033[A\033[Jab"},
      {"only the line just before counts", {{wide, 120}, {"abc", 60}}, "ab", 30, "\rab\033[K"},
      {"a width of 0 reported: taken as 1", {{"abc", 80}}, "", 0, "\r\033[A\033[A\033[J"},
  };
  for (const auto& c : cases) {
    LineRedraw redraw;
    for (const auto& [line, columns] : c.earlier) redraw.Over(line, columns);
    EXPECT_EQ(redraw.Over(c.line, c.columns), c.bytes) << c.comment;
  }
}

}  // namespace
}  // namespace kolvento
