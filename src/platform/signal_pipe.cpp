#include "platform/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kolvento {
namespace {

int g_write_end = -1;
int g_read_end = -1;

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  // A full pipe already holds a signal for the loop to see; losing this one
  // loses nothing.
  (void)!::write(g_write_end, &byte, 1);
  errno = saved_errno;
}

}  // namespace

int InstallSignalPipe(std::initializer_list<int> signal_numbers) {
  if (g_read_end < 0) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    g_read_end = ends[0];
    g_write_end = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // The loop's own system calls carry on as if nothing had happened.
  action.sa_flags = SA_RESTART;
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : signal_numbers) {
    sigaction(signal_number, &action, nullptr);
    sigaddset(&set, signal_number);
  }
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  return g_read_end;
}

int ReadSignalPipe(int read_end) {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t got = ::read(read_end, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return 0;
  }
}

}  // namespace kolvento
