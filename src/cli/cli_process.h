/*
 * Gives a test a fresh directory whose work/ is the program's current directory, with the captured
 * output beside it, so a listing of work/ holds none of the capture files. Start forks and returns
 * at once, Wait reaps the child and reads its output back, and Run does both. A test that acts on
 * a living child calls Start, then Wait with the same tag.
 */
#pragma once

// Runs the real kolvento-cli in a child process, in a directory of the test's own.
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

namespace kolvento::cli {

namespace fs = std::filesystem;

struct Finished {
  int exit_code = -1;  // -1 when ended by a signal
  std::string out;
  std::string err;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    // Must be absolute: the child changes to work/ before exec, where a relative path would be
    // looked up.
    binary_ = fs::path(build) / "kolvento-cli";
    dir_ = fs::temp_directory_path() / ("kolvento-cli-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the CLI in work/ with `args`; `in_child` runs in the child before
  // exec. Its output goes to files named after `tag`.
  pid_t Start(std::vector<std::string> args, const std::function<void()>& in_child = {},
              const std::string& tag = "run") {
    // Children alive at the same time need different tags, or the second truncates the first's
    // files.
    const fs::path out = dir_ / (tag + ".out");
    const fs::path err = dir_ / (tag + ".err");
    const pid_t child = ::fork();
    if (child == 0) {
      // _exit skips the exit handlers and unflushed output inherited from the test process; 99
      // here and 98 after a failed exec reach Wait as exit codes.
      if (::chdir((dir_ / "work").c_str()) != 0) ::_exit(99);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
      // Comes after the redirections, so what it prints to the descriptors is captured too.
      if (in_child) in_child();
      std::vector<char*> argv{const_cast<char*>(binary_.c_str())};
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(binary_.c_str(), argv.data());
      ::_exit(98);
    }
    return child;
  }

  Finished Wait(pid_t child, const std::string& tag = "run") {
    int status = 0;
    ::waitpid(child, &status, 0);
    Finished finished;
    // A child killed by SIGKILL, say, has no exit status, so -1 stays.
    if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
    finished.out = ReadAll(dir_ / (tag + ".out"));
    finished.err = ReadAll(dir_ / (tag + ".err"));
    return finished;
  }

  Finished Run(std::vector<std::string> args, const std::function<void()>& in_child = {}) {
    return Wait(Start(std::move(args), in_child));
  }

  fs::path Work(const char* name) const { return dir_ / "work" / name; }

  fs::path binary_;
  fs::path dir_;
};

}  // namespace kolvento::cli
