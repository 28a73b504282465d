#pragma once

// The program frame's pieces that each system does its own way
// (posix_program_frame.cpp, windows_program_frame.cpp); the frame itself,
// program_frame.cpp, is the same everywhere.
#include <optional>
#include <string>

namespace kolvento {

// The standard streams made fit for the program: the closed ones opened on
// the null device; on Windows all three binary, so that the bytes written
// are the bytes that arrive; on POSIX, a file-size limit and a reader that
// goes away make a write fail instead of killing the process.
void PrepareStandardStreams();

// For a program with an event loop: the stops told on a pipe
// (StopSignalPipe()), or -1 where the system has none.
int InstallEventLoopStops();

// Why the program's arguments cannot be read as UTF-8, or nothing. On POSIX
// they are taken as the bytes they are.
std::optional<std::string> ArgumentsRefused();

}  // namespace kolvento
