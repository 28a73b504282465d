#include "platform/stop_signals.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace kolvento {

static_assert(kStopHangUp == SIGHUP && kStopInterrupt == SIGINT && kStopQuit == SIGQUIT && kStopBrokenPipe == SIGPIPE &&
              kStopTerminate == SIGTERM);
static_assert(kStandardOutputDescriptor == STDOUT_FILENO && kStandardErrorDescriptor == STDERR_FILENO);

namespace {

volatile std::sig_atomic_t g_stop_signal = 0;
// Only the main thread notes pipes and publishes outputs.
bool g_installed = false;
int g_broken_pipe = -1;
int g_holds = 0;
// The mask from before the outermost hold, which its end puts back.
sigset_t g_before_holds;

void OnStopSignal(int signal_number) {
  if (g_stop_signal == 0) g_stop_signal = signal_number;
}

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kStopSignals) sigaddset(&set, signal_number);
  return set;
}

// A pipe on standard output or error whose reader has gone is noted without
// a write: poll() says POLLERR of a pipe's write end that has no reader.
void LookForBrokenStandardPipes() {
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) continue;
    pollfd stream{fd, POLLOUT, 0};
    if (::poll(&stream, 1, 0) == 1 && (stream.revents & POLLERR) != 0) NoteBrokenPipe(fd);
  }
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocked read or write returns EINTR, and the tool sees
  // the stop instead of waiting on.
  for (const int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
  const sigset_t set = StopSignalSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  g_installed = true;
}

int StopSignal() { return g_stop_signal; }

void NoteBrokenPipe(int fd) {
  if (!g_installed) return;
  // The signals are held back meanwhile, so that the first stop is the one
  // that stays.
  const sigset_t set = StopSignalSet();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &set, &previous);
  if (g_stop_signal == 0) {
    g_stop_signal = kStopBrokenPipe;
    g_broken_pipe = fd;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int BrokenPipeDescriptor() { return g_stop_signal == kStopBrokenPipe ? g_broken_pipe : -1; }

bool MayPublish() {
  if (g_installed && g_holds == 0) LookForBrokenStandardPipes();
  return g_stop_signal == 0;
}

void NoteCleanedUp() {}

StopSignalsHeld::StopSignalsHeld() {
  const sigset_t set = StopSignalSet();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &set, &previous);
  if (g_holds == 0) {
    g_before_holds = previous;
    if (g_installed) LookForBrokenStandardPipes();
  }
  ++g_holds;
}

StopSignalsHeld::~StopSignalsHeld() {
  if (--g_holds == 0) sigprocmask(SIG_SETMASK, &g_before_holds, nullptr);
}

}  // namespace kolvento
