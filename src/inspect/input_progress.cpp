/*
 * Keeps one progress line up to date while a long input is read. Reached notes each offset but
 * draws only when kRedrawInterval has passed since the last draw. Finish therefore draws without
 * that check, then ends the line.
 */
#include "inspect/input_progress.h"

#include <span>
#include <string>

#include "platform/terminal.h"
#include "progress/progress_line.h"

namespace kolvento {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

InputProgress::InputProgress(OutputFile& terminal, std::uint64_t size) : terminal_(terminal), size_(size) {}

void InputProgress::Reached(std::uint64_t offset) {
  reached_ = offset;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ >= kRedrawInterval) {
    last_draw_ = now;
    Draw(offset);
  }
}

void InputProgress::Finish(bool whole) {
  // A read that stopped early leaves the line at the last offset noted, or at 0 when Reached was
  // never called.
  Draw(whole ? size_ : reached_);
  // A terminal's failure to show the line is no failure of the checks.
  (void)terminal_.Write(std::span(reinterpret_cast<const std::uint8_t*>("\n"), 1));
}

void InputProgress::Draw(std::uint64_t read) {
  const int columns = TerminalColumns(StandardStream::kError).value_or(kDefaultTerminalColumns);
  const std::string line =
      redraw_.Over(ProgressLine(static_cast<std::int64_t>(read), static_cast<std::int64_t>(size_),
                                std::chrono::steady_clock::now() - started_, columns, ProgressUnit::kBytes),
                   columns);
  (void)terminal_.Write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

}  // namespace kolvento
