// The real kolvento-cli in a child process, in a directory of the test's own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Finished {
  int exit_code = -1;  // -1 when ended by a signal
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    binary_ = fs::path(build) / "kolvento-cli";
    dir_ = fs::temp_directory_path() /
           ("kolvento-cli-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the CLI in work/ with `args`; `in_child` runs in the child before exec.
  Finished Run(std::vector<std::string> args, const std::function<void()>& in_child = {}) {
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir((dir_ / "work").c_str()) != 0) ::_exit(99);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
      if (in_child) in_child();
      std::vector<char*> argv{const_cast<char*>(binary_.c_str())};
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(binary_.c_str(), argv.data());
      ::_exit(98);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Finished finished;
    if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
    finished.out = ReadAll(out);
    finished.err = ReadAll(err);
    return finished;
  }
  fs::path Work(const char* name) const { return dir_ / "work" / name; }

  fs::path binary_;
  fs::path dir_;
};

TEST_F(CliTest, WritesTheFileAndTellsTheSeed) {
  const Finished run = Run({"--count", "3", "--seed", "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Ziarno: 1\nPlik wygenerowany.\n");
  EXPECT_EQ(run.err, "") << "no progress noise when stderr is not a terminal";
  EXPECT_EQ(fs::file_size(Work("Rozmowy.XR6")), 3u * 512);
}

TEST_F(CliTest, RecordingsGoToTheirOwnFile) {
  const Finished run = Run({"--recordings", "--count", "20", "--seed", "4"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_GT(fs::file_size(Work("Rozmowy.XA6")), 0u);
  EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
}

TEST_F(CliTest, TheToldSeedMakesTheSameFileAgain) {
  const Finished first = Run({"--count", "50"});
  ASSERT_EQ(first.exit_code, 0);
  const auto seed_at = first.out.find("Ziarno: ");
  ASSERT_NE(seed_at, std::string::npos);
  const std::string seed = first.out.substr(seed_at + 8, first.out.find('\n') - seed_at - 8);
  const std::string file = ReadAll(Work("Rozmowy.XR6"));
  ASSERT_EQ(Run({"--count", "50", "--seed", seed}).exit_code, 0);
  EXPECT_EQ(ReadAll(Work("Rozmowy.XR6")), file);
}

TEST_F(CliTest, QuietSaysNothingOnSuccess) {
  const Finished run = Run({"--quiet", "--count", "2"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, BadUsageExitsTwoWithOneLine) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--count", "0"}, {"--seed", "x"}, {"--nope"}}) {
    const Finished run = Run(args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
  }
}

TEST_F(CliTest, UncreatableFileExitsOne) {
  fs::create_directory(Work("Rozmowy.XR6"));
  const Finished run = Run({"--count", "2"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Nie można utworzyć pliku."), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// The disk "fills" through a file-size limit: the write fails with EFBIG, the
// run reports it and leaves no cut file that could pass for a smaller run.
TEST_F(CliTest, FullDiskExitsOneAndLeavesNoFile) {
  const Finished run = Run({"--count", "10000"}, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Nie można zapisać pliku."), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
}

// A SIGTERM left pending (blocked) across exec is delivered as soon as the CLI
// takes the signal over, so the run sees it after its first call.
TEST_F(CliTest, TerminatedRunExits143AndRemovesTheFile) {
  const Finished run = Run({"--count", "10000"}, [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::raise(SIGTERM);
  });
  EXPECT_EQ(run.exit_code, 143) << run.err;
  EXPECT_NE(run.err.find("przerwano"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Work("Rozmowy.XR6")));
}

}  // namespace
