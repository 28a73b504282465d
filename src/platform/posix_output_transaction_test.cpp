// The stops of POSIX during a commit.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include "platform/output_transaction_test_fixture.h"

namespace kolvento {
namespace {

// The renames of a commit are not cut in two by a stop: a signal that
// arrives between the first and the second takes effect once they are done.
// In a child process, where SIGTERM has its default action and so ends the
// process outright, the moment it is let through.
TEST_F(OutputTransactionTest, AStopDuringTheCommitTakesEffectOnlyOnceEveryOutputIsPublished) {
  PlantEarlierOutputs();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGTERM, SIG_DFL);
    FaultyFileSystem files(SystemFileSystem());
    files.before_rename = [] { ::kill(::getpid(), SIGTERM); };
    OutputTransaction transaction(files);
    OpenAndWrite(transaction);
    (void)transaction.Commit();
    ::_exit(0);  // not reached: the signal was let through at the end of the commit
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(Snapshot(), kNew) << "every output published before the stop took effect";
}

}  // namespace
}  // namespace kolvento
