#include <windows.h>

#include <io.h>

#include <algorithm>
#include <string>

#include "platform/console_text.h"

namespace kolvento {
namespace {

// The console behind `stream`, or nothing: a file, a pipe, the null device.
HANDLE ConsoleOf(std::FILE* stream) {
  const int fd = _fileno(stream);
  if (fd < 0) return nullptr;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime gives the system's handle as an integer
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return nullptr;
  return handle;
}

// A sequence that is not UTF-8 shows as U+FFFD, as the system converts it.
std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  if (!wide.empty()) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

}  // namespace

bool WriteText(std::FILE* stream, std::string_view text) {
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr) return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // What stdio still holds goes first, in order.
  if (std::fflush(stream) != 0) return false;
  const std::wstring wide = Wide(text);
  // A console takes a bounded amount at a time.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < wide.size();) {
    auto piece = static_cast<DWORD>(std::min(kPiece, wide.size() - at));
    // Never half of a surrogate pair.
    if (piece > 1 && IS_HIGH_SURROGATE(wide[at + piece - 1])) --piece;
    DWORD written = 0;
    if (WriteConsoleW(console, wide.data() + at, piece, &written, nullptr) == 0 || written == 0) return false;
    at += written;
  }
  return true;
}

}  // namespace kolvento
