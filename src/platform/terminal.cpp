/*
 * Asks the terminal driver for its window size; a zero width counts as unknown.
 */
#include "platform/terminal.h"

#include <sys/ioctl.h>

namespace kolvento {

std::optional<int> TerminalColumns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return static_cast<int>(size.ws_col);
}

}  // namespace kolvento
