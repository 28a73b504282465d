#include "platform/windows_console_stops.h"

#include "platform/stop_signals.h"

namespace kolvento {
namespace {

// How often the handler tries again to cancel a read or write that the
// watched thread has not begun yet.
constexpr DWORD kCancelRetryMs = 10;

bool EndsTheProcess(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~Locked() { LeaveCriticalSection(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace

int StopOfConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return kStopInterrupt;
    case CTRL_BREAK_EVENT:
      return kStopQuit;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return kStopHangUp;
    default:
      return 0;
  }
}

ConsoleStops::ConsoleStops(ClosingWaits waits)
    : waits_(waits), cleaned_up_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  InitializeCriticalSection(&lock_);
}

ConsoleStops::~ConsoleStops() {
  if (watched_ != nullptr) CloseHandle(watched_);
  if (cleaned_up_event_ != nullptr) CloseHandle(cleaned_up_event_);
  DeleteCriticalSection(&lock_);
}

void ConsoleStops::WatchOver(HANDLE thread) {
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0) {
    copy = nullptr;
  }
  const Locked locked(lock_);
  if (watched_ != nullptr) CloseHandle(watched_);
  watched_ = copy;
  watched_id_.store(copy != nullptr ? GetThreadId(copy) : 0);
}

BOOL ConsoleStops::OnConsoleEvent(DWORD event) {
  const int stop = StopOfConsoleEvent(event);
  if (stop == 0) return FALSE;
  {
    const Locked locked(lock_);
    if (holds_ > 0) {
      if (held_back_ == 0) held_back_ = stop;
    } else {
      int none = 0;
      stop_.compare_exchange_strong(none, stop);
    }
  }
  CancelWatchedIo();
  // The system ends the process as soon as this returns: the main thread
  // first removes its temporaries.
  if (EndsTheProcess(event) && cleaned_up_event_ != nullptr) {
    WaitForSingleObject(cleaned_up_event_,
                        event == CTRL_CLOSE_EVENT ? waits_.console_closed_ms : waits_.session_ended_ms);
  }
  return TRUE;
}

void ConsoleStops::CancelWatchedIo() {
  // The watched thread may have looked at the stop just before it came and
  // be about to block in a read or write: until it has seen the stop, or a
  // read or write of its was cancelled, the cancel is tried again. Never
  // while stops are held (a publishing rename is not cut in two): then once
  // the hold has ended. Nor in the cleanup, nor once the thread has ended.
  // Wine cannot cancel a read of a Linux pipe (ERROR_NOT_FOUND each time):
  // there the thread sees the stop once its read returns.
  for (;;) {
    {
      const Locked locked(lock_);
      if (watched_ == nullptr || stop_seen_.load() || cleaned_up_.load()) return;
      if (WaitForSingleObject(watched_, 0) != WAIT_TIMEOUT) return;
      if (holds_ == 0) {
        if (stop_.load() == 0) return;
        if (CancelSynchronousIo(watched_) != 0) return;
        if (GetLastError() != ERROR_NOT_FOUND) return;
      }
    }
    Sleep(kCancelRetryMs);
  }
}

int ConsoleStops::Stop() {
  const int stop = stop_.load();
  if (stop != 0 && GetCurrentThreadId() == watched_id_.load()) stop_seen_.store(true);
  return stop;
}

void ConsoleStops::NoteBrokenPipe(int fd) {
  const Locked locked(lock_);
  int none = 0;
  if (stop_.compare_exchange_strong(none, kStopBrokenPipe)) broken_pipe_ = fd;
}

int ConsoleStops::BrokenPipeDescriptor() const {
  const Locked locked(lock_);
  return stop_.load() == kStopBrokenPipe ? broken_pipe_ : -1;
}

bool ConsoleStops::Hold() {
  const Locked locked(lock_);
  return holds_++ == 0;
}

void ConsoleStops::Release() {
  const Locked locked(lock_);
  if (--holds_ > 0 || held_back_ == 0) return;
  int none = 0;
  stop_.compare_exchange_strong(none, held_back_);
  held_back_ = 0;
}

bool ConsoleStops::Held() const {
  const Locked locked(lock_);
  return holds_ > 0;
}

int ConsoleStops::HeldBack() const {
  const Locked locked(lock_);
  return held_back_;
}

void ConsoleStops::CleanedUp() {
  cleaned_up_.store(true);
  if (cleaned_up_event_ != nullptr) SetEvent(cleaned_up_event_);
}

}  // namespace kolvento
