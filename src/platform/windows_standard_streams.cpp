#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "platform/standard_streams.h"

namespace kolvento {

// A stream that was closed, or that a program without a console was started
// without, has no handle: the C library would give its number to the next
// file opened. It is opened read-only on NUL, so that a write to it fails,
// and the system's own record of the stream (GetStdHandle) names it too.
void ReopenClosedStandardStreams() {
  constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    const int opened = _wopen(L"NUL", _O_RDONLY | _O_BINARY);
    if (opened < 0) continue;
    if (opened != fd) {
      const bool moved = _dup2(opened, fd) == 0;
      _close(opened);
      if (!moved) continue;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime gives the system's handle as an integer
    SetStdHandle(kStandardHandles[fd], reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  }
}

}  // namespace kolvento
