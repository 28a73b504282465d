#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kolvento {

// Exit statuses every program shares; a stop is 128 plus the signal's number.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// How a program takes the stop signals (INT, TERM, HUP, QUIT).
enum class StopHandling {
  // A terminal tool: a stop cuts the read or write under way short, the tool
  // unwinds and says so, and the program ends with 128 + the signal.
  kInterrupt,
  // A program with an event loop: a stop is only noted on a pipe, for the
  // loop to act on when it is idle; a run under way goes to its end.
  kDeferToEventLoop,
};

struct ProgramFrame {
  const char* name;  // for the lines the frame itself writes: "kolvento-cli"
  StopHandling stops;
};

// The one way into every program. Before `body`: standard streams that were
// closed are opened on the null device (/dev/null, NUL), and on Windows all
// three are binary; the user's language is taken (terminal tools); the stop
// signals are installed; a file-size limit and a reader that goes away make
// a write fail instead of killing the process, and for a terminal tool the
// reader's going is a stop (NoteBrokenPipe); arguments that are no UTF-8
// text are refused (exit 2) without `body`. After `body`:
// every temporary file or directory still live is removed, whatever `body`
// did; standard output is flushed and checked, and output lost there is a
// failure; a failure while a stop was under way is the stop. Returns the exit
// status: `body`'s (0, 1, 2), 1 for lost output, 128 + the stop signal, or,
// when the reader went away, 128 + SIGPIPE (141) if it read the program's
// data (StandardOutputCarriesData(), a pipe named as an output) and 1 if it
// read only messages.
int RunProgram(const ProgramFrame& frame, const std::function<int()>& body);

// The program's arguments after its own name, in UTF-8, as every option and
// name is read. On Windows they come from the wide command line: argv there
// is in the ANSI code page, which cannot hold every name a user can type.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The read end of the pipe on which a kDeferToEventLoop program is told of
// stop signals (one byte each, the signal's number), or -1.
int StopSignalPipe();

}  // namespace kolvento
