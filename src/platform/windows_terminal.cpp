#include <windows.h>

#include "platform/terminal.h"

namespace kolvento {

// The columns of the console's window, not of its buffer, which is often
// far wider. Standard input is the console's input, which has no window of
// its own: nothing.
std::optional<int> TerminalColumns(StandardStream stream) {
  if (stream == StandardStream::kInput) return std::nullopt;
  const HANDLE console = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (console == nullptr || console == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(console, &info) == 0) {
    return std::nullopt;
  }
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return columns;
}

}  // namespace kolvento
