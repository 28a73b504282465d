#include "cli/terminal_services.h"

#include <string>

#include "cli/cli_texts.h"
#include "cli/progress_line.h"
#include "l10n/messages.h"
#include "platform/stop_signals.h"

namespace kolvento::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

TerminalServices::TerminalServices(Options options, std::FILE* messages, std::FILE* err)
    : options_(options), messages_(messages), err_(err) {}

void TerminalServices::BeforeFirstCall(std::uint32_t seed) {
  started_ = std::chrono::steady_clock::now();
  if (!options_.tell_seed) return;
  // A line, then a flush: an unbuffered stderr has written it by now, or
  // failed; a buffered one is made to.
  seed_lost_ = std::fputs(texts::Fill(texts::kSeedLine, seed).c_str(), err_) < 0 || std::fflush(err_) != 0;
}

void TerminalServices::SetProgressPosition(int position) {
  position_ = position;
  if (!options_.draw_progress || options_.quiet || maximum_ <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (position_ == maximum_ || position_ == 0 || now - last_draw_ >= kRedrawInterval) {
    last_draw_ = now;
    DrawProgress();
  }
}

void TerminalServices::DrawProgress() {
  const auto elapsed = position_ == 0 ? std::chrono::duration<double>(0) : std::chrono::steady_clock::now() - started_;
  // \033[K clears what a longer line before left to the right.
  std::fprintf(err_, "\r%s\033[K", ProgressLine(position_, maximum_, elapsed).c_str());
  std::fflush(err_);
  line_open_ = true;
}

void TerminalServices::FinishProgressLine() {
  if (!line_open_) return;
  std::fputc('\n', err_);
  line_open_ = false;
}

void TerminalServices::ShowMessage(std::string_view text, std::string_view /*caption*/, MessageIcon icon) {
  FinishProgressLine();
  // A caption (the window's box title: "Błąd", or the seed) has nothing to
  // add on a terminal, where the seed was told at the start.
  if (icon == MessageIcon::kError) {
    error_ = Tr(std::string(text).c_str());
    return;
  }
  if (options_.quiet) return;
  std::fprintf(messages_, "%s\n", Tr(std::string(text).c_str()));
  std::fflush(messages_);
}

bool TerminalServices::StopRequested() { return seed_lost_ || StopSignal() != 0; }

}  // namespace kolvento::cli
