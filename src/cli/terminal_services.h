#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "run/window_services.h"

namespace kolvento::cli {

// The run's window services on a terminal: a progress bar on stderr when it
// is a terminal, the run's messages as lines, and a stop once interrupted.
class TerminalServices final : public WindowServices {
 public:
  struct Options {
    bool draw_progress = false;  // only for an interactive stderr
    bool quiet = false;          // no lines but errors
    std::uint32_t seed = 0;      // told to the user with the completion line
  };

  TerminalServices(Options options, std::FILE* out, std::FILE* err);

  void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
  void SetProgressPosition(int position) override;
  int ProgressPosition() const override { return position_; }
  void DisableWindow() override {}
  void EnableWindow() override { FinishProgressLine(); }
  void HandlePendingEvents() override {}
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
  // Once a stop signal has arrived (see InstallStopSignals).
  bool StopRequested() override;

 private:
  void DrawProgress();
  void FinishProgressLine();

  Options options_;
  std::FILE* out_;
  std::FILE* err_;
  int maximum_ = 0;
  int position_ = 0;
  bool line_open_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace kolvento::cli
