// The console's stops on Windows, their handler called as the console calls
// it: on a thread of its own. Ctrl+Break and a closing console cannot be made
// under Wine, so every event is given to the handler here.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/stop_signals.h"
#include "platform/windows_console_stops.h"

namespace kolvento {
namespace {

// Long enough never to end while a test waits on a busy machine.
constexpr ClosingWaits kPatientWaits{600000, 600000};

TEST(WindowsStopSignalsTest, EachEventIsItsStopAndItsStatus) {
  struct Case {
    DWORD event;
    const char* name;
    int stop;
    int status;
  };
  const Case cases[] = {
      {CTRL_C_EVENT, "CTRL_C_EVENT", kStopInterrupt, 130},
      {CTRL_BREAK_EVENT, "CTRL_BREAK_EVENT", kStopQuit, 131},
      {CTRL_CLOSE_EVENT, "CTRL_CLOSE_EVENT", kStopHangUp, 129},
      {CTRL_LOGOFF_EVENT, "CTRL_LOGOFF_EVENT", kStopHangUp, 129},
      {CTRL_SHUTDOWN_EVENT, "CTRL_SHUTDOWN_EVENT", kStopHangUp, 129},
  };
  for (const Case& c : cases) {
    ConsoleStops stops(kPatientWaits);
    stops.CleanedUp();  // so that the closing events return at once
    EXPECT_EQ(stops.OnConsoleEvent(c.event), TRUE) << c.name;
    EXPECT_EQ(stops.Stop(), c.stop) << c.name;
    EXPECT_EQ(128 + stops.Stop(), c.status) << c.name;
    EXPECT_EQ(stops.BrokenPipeDescriptor(), -1) << c.name;
  }
}

TEST(WindowsStopSignalsTest, AnEventThatIsNoStopIsLeftToTheNextHandler) {
  ConsoleStops stops(kPatientWaits);
  EXPECT_EQ(stops.OnConsoleEvent(7), FALSE);
  EXPECT_EQ(stops.Stop(), 0);
}

TEST(WindowsStopSignalsTest, TheFirstStopStays) {
  ConsoleStops stops(kPatientWaits);
  stops.CleanedUp();
  stops.OnConsoleEvent(CTRL_BREAK_EVENT);
  stops.OnConsoleEvent(CTRL_C_EVENT);
  stops.OnConsoleEvent(CTRL_CLOSE_EVENT);
  stops.NoteBrokenPipe(kStandardOutputDescriptor);
  EXPECT_EQ(stops.Stop(), kStopQuit);
  EXPECT_EQ(stops.BrokenPipeDescriptor(), -1) << "a broken pipe after the stop is not the stop";

  ConsoleStops piped(kPatientWaits);
  piped.NoteBrokenPipe(kStandardErrorDescriptor);
  piped.OnConsoleEvent(CTRL_C_EVENT);
  EXPECT_EQ(piped.Stop(), kStopBrokenPipe);
  EXPECT_EQ(piped.BrokenPipeDescriptor(), kStandardErrorDescriptor);
}

TEST(WindowsStopSignalsTest, AStopDuringAHoldIsTakenWhenTheOutermostHoldEnds) {
  ConsoleStops stops(kPatientWaits);
  EXPECT_TRUE(stops.Hold()) << "the first hold is the outermost";
  EXPECT_FALSE(stops.Hold()) << "a nested hold is not";
  std::thread console([&] { stops.OnConsoleEvent(CTRL_C_EVENT); });
  console.join();
  EXPECT_EQ(stops.Stop(), 0) << "the stop shows during the hold";
  stops.Release();
  EXPECT_EQ(stops.Stop(), 0) << "the stop shows when an inner hold ends";
  stops.Release();
  EXPECT_EQ(stops.Stop(), kStopInterrupt) << "the stop is lost when the hold ends";
  EXPECT_FALSE(stops.Held());
}

// A pipe that nobody writes to: a read from it blocks until it is cancelled.
class BlockedReadTest : public testing::Test {
 protected:
  void SetUp() override { NewPipe(); }
  void TearDown() override { ClosePipe(); }
  // An empty pipe again, for the next case.
  void NewPipe() {
    ClosePipe();
    ASSERT_NE(CreatePipe(&read_end_, &write_end_, nullptr, 0), 0) << GetLastError();
  }
  void ClosePipe() {
    if (read_end_ != nullptr) CloseHandle(read_end_);
    if (write_end_ != nullptr) CloseHandle(write_end_);
    read_end_ = write_end_ = nullptr;
  }

  // Starts a thread that reads one byte from the pipe, watched by `stops`,
  // once `go` is ready, and looks at the stop once its read has returned,
  // as the program does.
  std::thread StartReader(ConsoleStops& stops, const std::shared_future<void>& go = Ready()) {
    std::promise<void> watched;
    std::future<void> watching = watched.get_future();
    std::thread reader([this, &stops, go, watched = std::move(watched)]() mutable {
      stops.WatchOver(GetCurrentThread());
      watched.set_value();
      go.wait();
      char byte = 0;
      DWORD got = 0;
      read_succeeded_ = ReadFile(read_end_, &byte, 1, &got, nullptr) != 0;
      read_error_ = read_succeeded_ ? 0 : GetLastError();
      stop_seen_ = stops.Stop();
    });
    watching.wait();
    return reader;
  }
  // A byte for a read that is still waiting once the handler has returned:
  // it then ends with the byte, and the test says it was not cancelled.
  void Unblock() {
    const char byte = 'x';
    DWORD written = 0;
    ASSERT_NE(WriteFile(write_end_, &byte, 1, &written, nullptr), 0) << GetLastError();
  }
  static std::shared_future<void> Ready() {
    std::promise<void> ready;
    ready.set_value();
    return ready.get_future().share();
  }

  HANDLE read_end_ = nullptr;
  HANDLE write_end_ = nullptr;
  std::atomic<bool> read_succeeded_{false};
  std::atomic<DWORD> read_error_{0};
  std::atomic<int> stop_seen_{0};
};

TEST_F(BlockedReadTest, AStopCancelsTheBlockedRead) {
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    NewPipe();
    ConsoleStops stops(kPatientWaits);
    std::thread reader = StartReader(stops);
    // The reader may not have begun its read yet: the handler tries until it
    // has cancelled one.
    EXPECT_EQ(stops.OnConsoleEvent(event), TRUE);
    Unblock();
    reader.join();
    EXPECT_FALSE(read_succeeded_) << "event " << event;
    EXPECT_EQ(read_error_, static_cast<DWORD>(ERROR_OPERATION_ABORTED)) << "event " << event;
    EXPECT_EQ(stop_seen_, StopOfConsoleEvent(event)) << "event " << event;
  }
}

TEST_F(BlockedReadTest, NothingIsCancelledWhileTheStopsAreHeld) {
  struct Case {
    DWORD before_hold;  // an event before the hold, with no thread watched yet; 0 for none
    int seen_in_hold;
    int after_hold;
  };
  const Case cases[] = {{0, 0, kStopInterrupt}, {CTRL_BREAK_EVENT, kStopQuit, kStopQuit}};
  for (const Case& c : cases) {
    NewPipe();
    ConsoleStops stops(kPatientWaits);
    if (c.before_hold != 0) stops.OnConsoleEvent(c.before_hold);
    ASSERT_TRUE(stops.Hold());
    std::thread reader = StartReader(stops);
    std::thread console([&] { EXPECT_EQ(stops.OnConsoleEvent(CTRL_C_EVENT), TRUE); });
    // The read ends with its byte, not cancelled.
    const char byte = 'x';
    DWORD written = 0;
    ASSERT_NE(WriteFile(write_end_, &byte, 1, &written, nullptr), 0) << GetLastError();
    reader.join();
    EXPECT_TRUE(read_succeeded_) << "event before the hold " << c.before_hold
                                 << ": the read was cancelled during a hold, error " << read_error_;
    EXPECT_EQ(stop_seen_, c.seen_in_hold) << "event before the hold " << c.before_hold;
    stops.Release();
    console.join();
    EXPECT_EQ(stops.Stop(), c.after_hold) << "event before the hold " << c.before_hold;
  }
}

// A stop held back is not forgotten by the handler: once the hold ends, a
// read that the thread begins without having looked at the stop is
// cancelled.
TEST_F(BlockedReadTest, AStopHeldBackCancelsAReadBegunAfterTheHold) {
  ConsoleStops stops(kPatientWaits);
  ASSERT_TRUE(stops.Hold());
  std::promise<void> hold_ended;
  std::thread reader = StartReader(stops, hold_ended.get_future().share());
  std::thread console([&] { EXPECT_EQ(stops.OnConsoleEvent(CTRL_C_EVENT), TRUE); });
  while (stops.HeldBack() == 0) Sleep(1);  // the stop came during the hold
  stops.Release();
  hold_ended.set_value();
  console.join();
  Unblock();
  reader.join();
  EXPECT_FALSE(read_succeeded_) << "the read was not cancelled";
  EXPECT_EQ(read_error_, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(stop_seen_, kStopInterrupt);
}

// The system ends the process once the handler of these events returns: it
// returns when the program has cleaned up, or when the system's time is over.
TEST(WindowsStopSignalsTest, ClosingWaitsForTheCleanupOrItsTime) {
  for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    ConsoleStops stops(kPatientWaits);
    HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(returned, nullptr) << GetLastError();
    std::thread console([&] {
      stops.OnConsoleEvent(event);
      SetEvent(returned);
    });
    // However slow the machine, a handler that waits for the cleanup is
    // still running here; one that does not has most likely returned.
    EXPECT_EQ(WaitForSingleObject(returned, 300), static_cast<DWORD>(WAIT_TIMEOUT))
        << "event " << event << ": the handler returned before the cleanup";
    stops.CleanedUp();
    console.join();
    CloseHandle(returned);
    EXPECT_EQ(stops.Stop(), kStopHangUp);
  }
  // No cleanup, and no time given: the handler returns.
  for (const ClosingWaits waits : {ClosingWaits{0, 600000}, ClosingWaits{600000, 0}}) {
    ConsoleStops stops(waits);
    const DWORD event = waits.console_closed_ms == 0 ? CTRL_CLOSE_EVENT : CTRL_SHUTDOWN_EVENT;
    EXPECT_EQ(stops.OnConsoleEvent(event), TRUE) << "event " << event;
  }
}

// The reader of standard output gone, seen without a write; within a hold,
// the pipes are as they were when it began. Through the process's own
// stops, which keep their first stop: once in a process.
TEST(WindowsStopSignalsTest, AGoneReaderOfStandardOutputIsSeenWithoutAWrite) {
  ASSERT_EQ(StopSignal(), 0) << "this process has had its stop already; run the test in a process of its own";
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_NE(CreatePipe(&read_end, &write_end, nullptr, 0), 0) << GetLastError();
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(SetStdHandle(STD_OUTPUT_HANDLE, write_end), 0) << GetLastError();
  InstallStopSignals();
  EXPECT_TRUE(MayPublish()) << "the reader is there";
  {
    const StopSignalsHeld held;
    CloseHandle(read_end);
    EXPECT_TRUE(MayPublish()) << "a reader gone during a hold changes what the hold publishes";
  }
  EXPECT_FALSE(MayPublish()) << "the reader is gone";
  EXPECT_EQ(StopSignal(), kStopBrokenPipe);
  EXPECT_EQ(BrokenPipeDescriptor(), kStandardOutputDescriptor);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(write_end);
}

}  // namespace
}  // namespace kolvento
