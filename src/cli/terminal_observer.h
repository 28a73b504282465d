#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "progress/line_redraw.h"
#include "run/run_observer.h"

namespace kolvento::cli {

// A run seen from a terminal: the seed as the first line on stderr, a
// progress line on stderr when it is a terminal, and a stop once interrupted.
class TerminalObserver final : public RunObserver {
 public:
  struct Options {
    bool draw_progress = false;   // only for an interactive stderr
    bool tell_seed = true;        // "Ziarno: N" before the first call
    std::string scenario_sha256;  // told beside the seed, when the run follows a scenario
    // The terminal's width now, asked before each progress line so that the
    // line follows a resize; nothing when it cannot tell.
    std::function<std::optional<int>()> terminal_columns = [] { return std::optional<int>(); };
  };

  explicit TerminalObserver(Options options, std::FILE* err = stderr);

  // Tells the seed. It is the only way to make the file again, so a seed
  // that cannot be told stops the run before its first call.
  void Started(std::optional<std::uint32_t> seed, std::int64_t calls) override;
  void CallMade(std::int64_t calls_made) override;
  // Once a stop signal has arrived, or the seed could not be told.
  bool StopRequested() override;

  // Ends the progress line, so that what follows starts a line of its own.
  void Finish();

  // The seed line could not be written.
  bool seed_lost() const { return seed_lost_; }

 private:
  void DrawProgress();

  Options options_;
  std::FILE* err_;
  LineRedraw redraw_;
  std::int64_t calls_ = 0;
  std::int64_t calls_made_ = 0;
  bool seed_lost_ = false;
  bool line_open_ = false;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace kolvento::cli
