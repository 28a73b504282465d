#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A real program of the project run as a user runs it: in a child process, in
// a directory of the test's choosing, with what it prints caught in files.
namespace kolvento::test {

struct Finished {
  int exit_code = -1;  // -1 when ended by a signal
  std::string out;
  std::string err;
};

// Where a child's standard output and error go: files the test reads after.
struct Outputs {
  std::filesystem::path out;
  std::filesystem::path err;
};

// Starts `program` with `args` in `directory`, standard output and error
// into `outputs`. `in_child` runs in the child just before exec (to close a
// stream, set a limit, raise a signal). Throws std::system_error when no
// child can be made.
pid_t StartProgram(const std::filesystem::path& program, std::vector<std::string> args,
                   const std::filesystem::path& directory, const Outputs& outputs,
                   const std::function<void()>& in_child = {});

// Connects descriptor `fd` to a pipe whose reader has already gone, as after
// `| true` once true has ended: every write to it fails (EPIPE), or kills the
// writer where SIGPIPE has its default action. For `in_child`.
void ConnectToAPipeWithoutReader(int fd);

// Waits until the child has become `program` and sleeps in a system call
// that only a signal ends (the open of a FIFO that no one opens for
// writing): nothing in a starting tool sleeps otherwise. False if it ended
// first, or never slept.
bool WaitUntilAsleep(pid_t child, const std::filesystem::path& program);

// Waits for the child, then reads what it printed.
Finished WaitForProgram(pid_t child, const Outputs& outputs);

// A whole file, or empty when there is none.
std::string ReadAll(const std::filesystem::path& path);

}  // namespace kolvento::test
