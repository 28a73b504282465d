#include "progress/line_redraw.h"

#include <algorithm>

namespace kolvento {
namespace {

// The columns a UTF-8 text takes: one per character.
std::size_t Columns(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string LineRedraw::Over(const std::string& line, int columns) {
  std::string bytes = "\r";
  // The rows the earlier line takes now: it fitted its row when it was drawn.
  const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
  const std::size_t rows = drawn_columns_ == 0 ? 1 : (drawn_columns_ + width - 1) / width;
  for (std::size_t row = 1; row < rows; ++row) bytes += "\033[A";
  // Only when it wrapped: the rest of the screen, else the rest of the row.
  bytes += rows > 1 ? "\033[J" : "";
  bytes += line;
  bytes += rows > 1 ? "" : "\033[K";
  drawn_columns_ = Columns(line);
  return bytes;
}

}  // namespace kolvento
