#pragma once

#include <cstddef>
#include <string>

namespace kolvento {

// What to write to a terminal to draw a progress line over the one drawn
// before it. A terminal that narrows rewraps an earlier line wider than its
// new width onto several rows, with the cursor at the end of the last: a
// plain "\r" would go back only to the start of that row and leave the rows
// above it on the screen. So the redraw goes up to the first of those rows
// and clears from there to the end of the screen before drawing the line.
class LineRedraw {
 public:
  // The bytes that put `line` (one row's worth, at most `columns` - 1
  // characters) in place of the earlier line, `columns` being the
  // terminal's width now.
  std::string Over(const std::string& line, int columns);

 private:
  std::size_t drawn_columns_ = 0;  // of the line drawn last; 0 before the first
};

}  // namespace kolvento
