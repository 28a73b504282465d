#include "cli/terminal_services.h"

#include <string>

#include "platform/stop_signals.h"

namespace kolvento::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

}  // namespace

TerminalServices::TerminalServices(Options options, std::FILE* out, std::FILE* err)
    : options_(options), out_(out), err_(err) {}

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
  const int filled = static_cast<int>(static_cast<long long>(position_) * kBarWidth / maximum_);
  const int percent = static_cast<int>(static_cast<long long>(position_) * 100 / maximum_);
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::fprintf(err_, "\r[%s] %3d%% %d/%d", bar.c_str(), percent, position_, maximum_);
  std::fflush(err_);
  line_open_ = true;
}

void TerminalServices::FinishProgressLine() {
  if (!line_open_) return;
  std::fputc('\n', err_);
  line_open_ = false;
}

void TerminalServices::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
  FinishProgressLine();
  if (icon == MessageIcon::kError) {
    std::fprintf(err_, "kolvento-cli: %.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return;
  }
  if (options_.quiet) return;
  std::fprintf(out_, "Ziarno: %u\n%.*s\n", options_.seed, static_cast<int>(text.size()), text.data());
  std::fflush(out_);
}

bool TerminalServices::StopRequested() { return StopSignal() != 0; }

}  // namespace kolvento::cli
