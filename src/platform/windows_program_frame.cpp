#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <stdexcept>

#include "platform/program_frame.h"
#include "platform/program_frame_system.h"
#include "platform/standard_streams.h"
#include "platform/windows_command_line.h"

namespace kolvento {

void PrepareStandardStreams() {
  ReopenClosedStandardStreams();
  // Text mode would write "\r\n" for every "\n" of a file sent to standard
  // output, and stop reading standard input at a Ctrl+Z.
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
}

// The window on Windows has a message loop of its own, which the console's
// events do not reach.
int InstallEventLoopStops() { return -1; }

std::optional<std::string> ArgumentsRefused() { return ArgumentsOfCommandLine(GetCommandLineW()).refused; }

// argv is in the ANSI code page, which cannot hold every name a user can
// type: the arguments are read again from the wide command line.
std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  CommandLineArguments read = ArgumentsOfCommandLine(GetCommandLineW());
  // Within the frame the arguments were refused before the program began.
  if (read.refused) throw std::invalid_argument(*read.refused);
  return std::move(read.arguments);
}

}  // namespace kolvento
