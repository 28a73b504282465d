/*
 * Reports a run's start and progress on a stdio stream and asks the run to stop on a signal or a
 * lost seed line. Started has to come before CallMade, since it sets the total and the start time
 * that DrawProgress measures from. Finish closes the line that drawing leaves open.
 */
#include "cli/terminal_observer.h"

#include <utility>

#include "cli/cli_texts.h"
#include "platform/console_text.h"
#include "platform/stop_signals.h"
#include "progress/progress_line.h"

namespace kolvento::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

TerminalObserver::TerminalObserver(Options options, std::FILE* err) : options_(std::move(options)), err_(err) {}

void TerminalObserver::Started(std::optional<std::uint32_t> seed, std::int64_t calls) {
  calls_ = calls;
  calls_made_ = 0;
  started_ = std::chrono::steady_clock::now();
  if (!options_.tell_seed || !seed) return;
  // A line, then a flush: an unbuffered stderr has written it by now, or
  // failed; a buffered one is made to.
  const std::string line = options_.scenario_sha256.empty()
                               ? texts::Fill(texts::kSeedLine, *seed)
                               : texts::Fill(texts::kSeedLineWithScenario, *seed, options_.scenario_sha256.c_str());
  seed_lost_ = !WriteText(err_, line) || std::fflush(err_) != 0;
}

void TerminalObserver::CallMade(std::int64_t calls_made) {
  calls_made_ = calls_made;
  if (!options_.draw_progress || calls_ <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  // The last call is drawn however recent the previous line is, so that the line ends on the full
  // count.
  if (calls_made_ == calls_ || now - last_draw_ >= kRedrawInterval) {
    last_draw_ = now;
    DrawProgress();
  }
}

void TerminalObserver::DrawProgress() {
  const int columns = options_.terminal_columns().value_or(kDefaultTerminalColumns);
  const std::string line = ProgressLine(calls_made_, calls_, std::chrono::steady_clock::now() - started_, columns);
  // Unlike the seed line, a progress line that fails to be written does not stop the run.
  WriteText(err_, redraw_.Over(line, columns));
  std::fflush(err_);
  line_open_ = true;
}

void TerminalObserver::Finish() {
  // Without an open line there is nothing to end, so a second call adds no blank line.
  if (!line_open_) return;
  std::fputc('\n', err_);
  line_open_ = false;
}

bool TerminalObserver::StopRequested() { return seed_lost_ || StopSignal() != 0; }

}  // namespace kolvento::cli
