// The stops of stop_signals.h on Windows: the console's events, taken by a
// handler that the system calls on a thread of its own (ConsoleStops).
#include <windows.h>
#include <winternl.h>

#include <initializer_list>

#include "platform/stop_signals.h"
#include "platform/windows_console_stops.h"

namespace kolvento {

ConsoleStops& ProcessConsoleStops() {
  // Never destroyed: a handler's thread may still be at work while the
  // process ends, which runs the destructors of statics first.
  static ConsoleStops& stops = *new ConsoleStops(kSystemClosingWaits);
  return stops;
}

namespace {

ConsoleStops& Stops() { return ProcessConsoleStops(); }

// Only the main thread installs, notes pipes and publishes outputs.
bool g_installed = false;

BOOL WINAPI OnConsoleEvent(DWORD event) { return Stops().OnConsoleEvent(event); }

// Whether the pipe on `handle` has lost its other end: the pipe's state is
// "closing" once the reader has closed it, which the write end can be asked
// without writing. False for anything else, or when the system does not say
// (then the failed write tells).
bool ReaderHasGone(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE) return false;
  IO_STATUS_BLOCK io{};
  FILE_PIPE_LOCAL_INFORMATION pipe{};
  if (NtQueryInformationFile(handle, &io, &pipe, sizeof pipe, FilePipeLocalInformation) < 0) return false;
  constexpr ULONG kPipeClosing = 4;  // FILE_PIPE_CLOSING_STATE
  return pipe.NamedPipeState == kPipeClosing;
}

void LookForBrokenStandardPipes() {
  for (const int fd : {kStandardOutputDescriptor, kStandardErrorDescriptor}) {
    if (ReaderHasGone(GetStdHandle(fd == kStandardOutputDescriptor ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE))) {
      NoteBrokenPipe(fd);
    }
  }
}

}  // namespace

void InstallStopSignals() {
  Stops().WatchOver(GetCurrentThread());
  // A parent may have started the program with Ctrl+C ignored (a new
  // process group): it is taken all the same, since a stop that is not heard
  // leaves temporary files behind.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  g_installed = true;
}

int StopSignal() { return Stops().Stop(); }

void NoteBrokenPipe(int fd) {
  if (g_installed) Stops().NoteBrokenPipe(fd);
}

int BrokenPipeDescriptor() { return Stops().BrokenPipeDescriptor(); }

bool MayPublish() {
  if (g_installed && !Stops().Held()) LookForBrokenStandardPipes();
  return StopSignal() == 0;
}

void NoteCleanedUp() { Stops().CleanedUp(); }

StopSignalsHeld::StopSignalsHeld() {
  if (Stops().Hold() && g_installed) LookForBrokenStandardPipes();
}

StopSignalsHeld::~StopSignalsHeld() { Stops().Release(); }

}  // namespace kolvento
