/*
 * Asks the kernel how many columns the terminal behind a standard stream has.
 */
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kolvento {

std::optional<int> TerminalColumns(StandardStream stream) {
  const int fd = stream == StandardStream::kInput    ? STDIN_FILENO
                 : stream == StandardStream::kOutput ? STDOUT_FILENO
                                                     : STDERR_FILENO;
  struct winsize size {};
  // A pipe or a file fails the ioctl, and a terminal that doesn't know its size reports 0 columns:
  // neither gives a width.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return static_cast<int>(size.ws_col);
}

}  // namespace kolvento
