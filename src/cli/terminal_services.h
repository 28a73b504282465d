#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "run/window_services.h"

namespace kolvento::cli {

// The run's window services on a terminal: the seed as the first line on
// stderr, a progress line on stderr when it is a terminal, the completion
// message as a line, and a stop once interrupted. An error is kept for the
// front end to tell in one line with its cause.
class TerminalServices final : public WindowServices {
 public:
  struct Options {
    bool draw_progress = false;  // only for an interactive stderr
    bool quiet = false;          // no lines but errors (and the seed, when told to)
    bool tell_seed = true;       // "Ziarno: N" before the first call
  };

  // "Plik wygenerowany." goes to `messages`: standard output, or standard
  // error when standard output carries the file. Everything else goes to `err`.
  TerminalServices(Options options, std::FILE* messages, std::FILE* err);

  void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
  void SetProgressPosition(int position) override;
  int ProgressPosition() const override { return position_; }
  void DisableWindow() override {}
  void EnableWindow() override { FinishProgressLine(); }
  void HandlePendingEvents() override {}
  void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;
  // Tells the seed. It is the only way to make the file again, so a seed
  // that cannot be told stops the run before its first call.
  void BeforeFirstCall(std::uint32_t seed) override;
  // Once a stop signal has arrived (see InstallStopSignals), or the seed
  // could not be told.
  bool StopRequested() override;

  // The seed line could not be written.
  bool seed_lost() const { return seed_lost_; }
  // The run's error message ("Nie można zapisać pliku."), or empty.
  const std::string& error() const { return error_; }

 private:
  void DrawProgress();
  void FinishProgressLine();

  Options options_;
  std::FILE* messages_;
  std::FILE* err_;
  int maximum_ = 0;
  int position_ = 0;
  bool seed_lost_ = false;
  std::string error_;
  bool line_open_ = false;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace kolvento::cli
