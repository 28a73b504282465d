#pragma once

// The console's stop events on Windows, as stop_signals.h describes the stops
// for every system: the state and the handler behind its functions, in a
// class of its own so that a test can make one and call its handler as the
// console would. Windows' own header: included only by the Windows side.
#include <windows.h>

#include <atomic>

namespace kolvento {

// The stop an event of the console stands for, or 0 for an event that is no
// stop: Ctrl+C the interrupt, Ctrl+Break the quit, the console closed or the
// session ending the hang-up.
int StopOfConsoleEvent(DWORD event);

// How long the handler of a console that is being closed, or of a session
// that ends, may keep the process alive for its cleanup: the system ends the
// process as soon as the handler returns, and on its own past these times.
struct ClosingWaits {
  DWORD console_closed_ms;
  DWORD session_ended_ms;
};
inline constexpr ClosingWaits kSystemClosingWaits{5000, 20000};

class ConsoleStops {
 public:
  explicit ConsoleStops(ClosingWaits waits);
  ~ConsoleStops();
  ConsoleStops(const ConsoleStops&) = delete;
  ConsoleStops& operator=(const ConsoleStops&) = delete;

  // The thread whose blocked read or write a stop cancels: the program's
  // main thread, which does its I/O and looks at the stop between steps.
  // `thread` must allow THREAD_TERMINATE (CancelSynchronousIo's right); it
  // is duplicated, the caller keeps its own.
  void WatchOver(HANDLE thread);

  // The handler of a console event, called on a thread of its own as the
  // console calls it: TRUE when the event is a stop (the process then goes
  // on), FALSE for the next handler. The first stop is recorded; one that
  // comes while stops are held is taken when the hold ends. A read or write
  // the watched thread is blocked in, or blocks in before it has seen the
  // stop, is cancelled; while stops are held, only once the hold has ended.
  // For the closed console and the ended session, returns only once the
  // program has cleaned up (CleanedUp()), or when its waits are over.
  BOOL OnConsoleEvent(DWORD event);

  // The first stop, or 0. Read by the watched thread, it also tells the
  // handler that the stop was seen, so that it cancels nothing more.
  int Stop();

  // A pipe's reader had gone, on descriptor `fd`: the broken-pipe stop, if
  // no stop came before.
  void NoteBrokenPipe(int fd);
  // `fd` when the broken pipe was the stop, else -1.
  int BrokenPipeDescriptor() const;

  // Holds nest; the outermost Release() takes a stop that came meanwhile.
  // Returns whether this is the outermost hold.
  bool Hold();
  void Release();
  bool Held() const;
  // The stop that came during the hold and waits for its end, or 0.
  int HeldBack() const;

  // The program has removed what it had not published, and may be ended.
  void CleanedUp();

 private:
  void CancelWatchedIo();

  const ClosingWaits waits_;
  mutable CRITICAL_SECTION lock_;
  HANDLE cleaned_up_event_;
  HANDLE watched_ = nullptr;
  std::atomic<DWORD> watched_id_{0};
  std::atomic<int> stop_{0};
  std::atomic<bool> stop_seen_{false};
  std::atomic<bool> cleaned_up_{false};
  // Under lock_:
  int holds_ = 0;
  int held_back_ = 0;
  int broken_pipe_ = -1;
};

// The process's own: the ones the console's handler feeds and the functions
// of stop_signals.h read.
ConsoleStops& ProcessConsoleStops();

}  // namespace kolvento
