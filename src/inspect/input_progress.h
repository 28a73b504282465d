#pragma once

#include <chrono>
#include <cstdint>

#include "platform/file_system.h"
#include "platform/output_file.h"
#include "progress/line_redraw.h"

namespace kolvento {

// Inputs at least this long (a second or so at disk speed) show their
// progress; a shorter one is through before a line would help.
inline constexpr std::uint64_t kLongInput = 100'000'000;

// How far the checks are through a long file, for a person at a terminal:
// the bytes read of the file's size, with the rate and the time left, on one
// line of standard error redrawn at most ten times a second, fitted to the
// terminal's width each time. Does not own `terminal`.
class InputProgress {
 public:
  InputProgress(OutputFile& terminal, std::uint64_t size);

  // The checks have reached `offset` of the file.
  void Reached(std::uint64_t offset);

  // Draws the line once more, at the end of the file when it was read
  // `whole`, and ends it, so that what follows starts a line of its own.
  void Finish(bool whole);

 private:
  void Draw(std::uint64_t read);

  OutputFile& terminal_;
  std::uint64_t size_;
  LineRedraw redraw_;
  std::uint64_t reached_ = 0;  // the offset of the last record seen
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace kolvento
