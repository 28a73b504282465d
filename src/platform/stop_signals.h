#pragma once

namespace kolvento {

// The command-line tools stop on SIGINT, SIGTERM, SIGHUP and SIGQUIT between
// steps, never in the middle of one, so that they can take back what they had
// not finished. Each of these signals then only records itself; the process
// goes on until it looks. They are also unblocked, since a shell or parent may
// hand them over blocked.
//
// A read or write that the signal interrupts returns its error instead of
// being retried, so that a tool waiting on a pipe or a terminal stops too.
void InstallStopSignals();

// The first of those signals received, or 0.
int StopSignal();

}  // namespace kolvento
