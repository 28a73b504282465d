// The console's stops on Windows during a commit.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/output_transaction_test_fixture.h"
#include "platform/stop_signals.h"
#include "platform/windows_console_stops.h"

namespace kolvento {
namespace {

// The renames of a commit are not cut in two by a stop: Ctrl+C between the
// first and the second, given to the process's handler on a thread of its
// own as the console gives it, is taken once every output is published.
TEST_F(OutputTransactionTest, AStopDuringTheCommitTakesEffectOnlyOnceEveryOutputIsPublished) {
  InstallStopSignals();
  ASSERT_EQ(StopSignal(), 0) << "this process has had its stop already; run the test in a process of its own";
  // No thread watched: the handler then returns at once, and the test can
  // wait for it in the middle of the commit.
  ProcessConsoleStops().WatchOver(nullptr);
  PlantEarlierOutputs();
  int renames = 0;
  int stop_seen_in_commit = 0;
  files_.before_rename = [&] {
    if (renames++ == 0) {
      std::thread console([] { ProcessConsoleStops().OnConsoleEvent(CTRL_C_EVENT); });
      console.join();
    } else if (stop_seen_in_commit == 0) {
      stop_seen_in_commit = StopSignal();
    }
  };
  OutputTransaction transaction(files_);
  OpenAndWrite(transaction);
  const CommitResult committed = transaction.Commit();
  EXPECT_TRUE(committed.ok()) << committed.status.message();
  EXPECT_GE(renames, 2) << "the commit made fewer renames than its outputs";
  EXPECT_EQ(stop_seen_in_commit, 0) << "the stop showed in the middle of the commit";
  EXPECT_EQ(Snapshot(), kNew) << "every output published before the stop took effect";
  EXPECT_EQ(StopSignal(), kStopInterrupt) << "the stop was lost";
}

}  // namespace
}  // namespace kolvento
