#pragma once

#include <csignal>

namespace kolvento {

// The signals that ask a program to stop: SIGINT, SIGTERM, SIGHUP, SIGQUIT.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The command-line tools stop on those signals between steps, never in the
// middle of one, so that they can take back what they had not finished. Each
// of them then only records itself; the process goes on until it looks. They
// are also unblocked, since a shell or parent may hand them over blocked, and
// taken even when the parent ignored them (a job started in the background of
// a script), since a stop that is not heard leaves its temporary files behind.
//
// A read or write that the signal interrupts returns its error instead of
// being retried, and so does one that the signal cut short, so that a tool
// waiting on a pipe or a terminal stops at the first signal.
void InstallStopSignals();

// The first of those signals received, or 0.
int StopSignal();

// Holds the stop signals back while it lives: for steps that must not be cut
// in two, such as the renames that publish several files as one. A signal
// that arrives meanwhile is taken when it ends.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace kolvento
