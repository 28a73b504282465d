#pragma once

namespace kolvento {

// The stops a program tells apart, by the numbers POSIX gives their signals,
// on every system: a stopped program ends with 128 plus the number (130 for
// an interrupt), and that status is documented the same way everywhere. On
// Windows the console's events stand for them: Ctrl+C is the interrupt,
// Ctrl+Break the quit, closing the console (or the session ending) the hang-up.
inline constexpr int kStopHangUp = 1;       // SIGHUP
inline constexpr int kStopInterrupt = 2;    // SIGINT
inline constexpr int kStopQuit = 3;         // SIGQUIT
inline constexpr int kStopBrokenPipe = 13;  // SIGPIPE: the reader of a pipe went away
inline constexpr int kStopTerminate = 15;   // SIGTERM

// The descriptors of the standard streams, as NoteBrokenPipe() names them.
inline constexpr int kStandardOutputDescriptor = 1;
inline constexpr int kStandardErrorDescriptor = 2;

// The signals that ask a program to stop: SIGINT, SIGTERM, SIGHUP, SIGQUIT.
inline constexpr int kStopSignals[] = {kStopInterrupt, kStopTerminate, kStopHangUp, kStopQuit};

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

// The first of those signals received, or 0; SIGPIPE once a reader has gone
// (below) before any of them came.
int StopSignal();

// SIGPIPE is ignored, so that a reader that goes away is seen by the program
// instead of killing it with its temporary files on disk: a write to the
// pipe fails with EPIPE and is noted here, on descriptor `fd`. For a
// command-line tool that is a stop like the others, by SIGPIPE: it abandons
// whatever it has not published. Elsewhere (the window) it is only a failed
// write.
void NoteBrokenPipe(int fd);

// The descriptor whose reader had gone when that was the stop, or -1.
int BrokenPipeDescriptor();

// Whether an output may take its final name now: not once a stop has come,
// nor once the reader of standard output or standard error has gone, so that
// nothing is published after the pipe broke, though the program may not have
// written there yet. The pipes are looked at now, or while the stop signals
// are held, as they were when the hold began, so that outputs published
// together under one hold go all or none.
bool MayPublish();

// The program frame says so once the program has removed what it had not
// published and only its ending is left. On Windows, a console that is being
// closed (or a session that ends) ends the process as soon as the stop's
// handler returns: the handler waits for this, up to the time the system
// gives. On POSIX the process ends in its own time, and this does nothing.
void NoteCleanedUp();

// Holds the stop signals back while it lives: for steps that must not be cut
// in two, such as the renames that publish several files as one. A signal
// that arrives meanwhile is taken when it ends.
// Holds nest; the outermost one lets the stops go.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
};

}  // namespace kolvento
