// Faults a user meets for real: a full disk, two runs on one file, a run killed
// outright. Each runs the real kolvento-cli in child processes.
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/file_system.h"
#include "platform/temporary_names.h"
#include "test_support/cli_fixture.h"

namespace kolvento::cli {
namespace {

using namespace std::chrono_literals;

// The file a run writes before it takes the final name.
fs::path Temporary(const fs::path& final_path) { return TemporaryPathFor(final_path.string()); }

// Waits until the file exists and holds data: by then its run has the lock.
bool WaitForData(const fs::path& file) {
  for (int i = 0; i < 20000; ++i) {
    std::error_code error;
    if (fs::file_size(file, error) > 0 && !error) return true;
    std::this_thread::sleep_for(100us);
  }
  return false;
}

// The disk "fills" through a file-size limit: the write fails with EFBIG, the
// run reports it and leaves the previous file, not a cut one that could pass
// for a smaller run. The file is written in whole mebibytes, so the limit
// picks which of those writes fails: the first, one in the middle, or the
// last, made when the file is closed.
TEST_F(CliTest, FullDiskExitsOneAndKeepsThePreviousFile) {
  constexpr rlim_t kMiB = 1 << 20;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;
    rlim_t limit;  // bytes
  };
  // 10000 plain calls are 5120000 bytes: four whole mebibytes and a last
  // write of 925696 bytes at the close.
  const Case cases[] = {
      {"the first write", {"--count", "10000"}, "Rozmowy.XR6", 100'000},
      {"a write in the middle", {"--count", "10000"}, "Rozmowy.XR6", 2 * kMiB + 1000},
      {"the write at the close", {"--count", "10000"}, "Rozmowy.XR6", 4 * kMiB + 1000},
      {"a write with recordings", {"--recordings", "--count", "10000"}, "Rozmowy.XA6", 2'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Work(c.file), std::ios::binary) << "the previous file";
    const Finished run = Run(c.args, [limit = c.limit] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit file_size{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &file_size);
    });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Cannot write the file."), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadAll(Work(c.file)), "the previous file");
    EXPECT_EQ(Names(Work("")), std::vector<std::string>{c.file}) << "no temporary file is left";
    fs::remove(Work(c.file));
  }
}

// The first run is frozen while it holds the file; the second must be refused
// and must not have truncated it; the first then completes a whole file.
TEST_F(CliTest, TwoRunsOnOneFileOnlyOneProceeds) {
  const pid_t first = Start({"--recordings", "--count", "10000", "--seed", "9"}, {}, "first");
  ASSERT_TRUE(WaitForData(Temporary(Work("Rozmowy.XA6"))));
  ::kill(first, SIGSTOP);
  const auto size_while_held = fs::file_size(Temporary(Work("Rozmowy.XA6")));
  const Finished second = Run({"--recordings", "--count", "5"});
  EXPECT_GE(fs::file_size(Temporary(Work("Rozmowy.XA6"))), size_while_held) << "the refused run truncated the file";
  ::kill(first, SIGCONT);
  const Finished first_done = Wait(first, "first");

  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.err.find("Cannot create the file."), std::string::npos) << second.err;
  EXPECT_EQ(first_done.exit_code, 0) << first_done.err;

  // The first was frozen mid-run, and its file is the whole file of its seed.
  EXPECT_LT(size_while_held, fs::file_size(Work("Rozmowy.XA6")));
  fs::rename(Work("Rozmowy.XA6"), Work("held.XA6"));
  ASSERT_EQ(Run({"--recordings", "--count", "10000", "--seed", "9"}).exit_code, 0);
  EXPECT_TRUE(SameContents(Work("held.XA6"), Work("Rozmowy.XA6")));
}

// The lock belongs to the process: killing it outright frees the file.
TEST_F(CliTest, RunKilledOutrightDoesNotBlockTheNext) {
  const pid_t killed = Start({"--recordings", "--count", "10000"}, {}, "killed");
  ASSERT_TRUE(WaitForData(Temporary(Work("Rozmowy.XA6"))));
  ::kill(killed, SIGKILL);
  EXPECT_EQ(Wait(killed, "killed").exit_code, -1);
  const Finished next = Run({"--count", "7", "--recordings", "--seed", "1"});
  EXPECT_EQ(next.exit_code, 0) << next.err;
}

}  // namespace
}  // namespace kolvento::cli
