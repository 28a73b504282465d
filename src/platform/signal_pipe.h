#pragma once

#include <initializer_list>

namespace kolvento {

// Signals turned into bytes on a pipe, for an event loop to watch: the
// handler does nothing but write(2) the signal's number, which a handler may
// safely do, and the loop reads it when it gets to it. Returns the pipe's
// read end (non-blocking), or -1 when no pipe could be made. A process has one
// such pipe; installing again adds signals to it.
int InstallSignalPipe(std::initializer_list<int> signal_numbers);

// The next signal waiting in the pipe, or 0 when none is.
int ReadSignalPipe(int read_end);

}  // namespace kolvento
