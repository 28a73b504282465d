/*
 * Runs a program in a forked child and gathers how it ended. StartProgram redirects the child's
 * output into files and returns its pid; WaitForProgram reaps that pid first and reads the files
 * after, once the program has finished writing. WaitUntilAsleep fits between the two and relies on
 * Linux's /proc.
 */
#include "test_support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace kolvento::test {

// The child reports its own set-up failures by exit code: 99 when it cannot enter the directory,
// 98 when exec fails.
pid_t StartProgram(const std::filesystem::path& program, std::vector<std::string> args,
                   const std::filesystem::path& directory, const Outputs& outputs,
                   const std::function<void()>& in_child) {
  const pid_t child = ::fork();
  // Never -1 to the caller: kill(-1, ...) would signal every process it may.
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork for " + program.string());
  if (child != 0) return child;
  // The child: only what is safe after fork, then exec or _exit.
  if (::chdir(directory.c_str()) != 0) ::_exit(99);
  ::dup2(::open(outputs.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
  ::dup2(::open(outputs.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
  // Comes after the redirections, so it can replace them, for example by putting a pipe on
  // standard output.
  if (in_child) in_child();
  std::string name = program.string();
  // These pointers reach into `name` and `args`, so neither may change before exec.
  std::vector<char*> argv{name.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(name.c_str(), argv.data());
  ::_exit(98);
}

void ConnectToAPipeWithoutReader(int fd) {
  int ends[2];
  if (::pipe(ends) != 0) ::_exit(96);
  ::close(ends[0]);
  ::dup2(ends[1], fd);
  ::close(ends[1]);
}

bool WaitUntilAsleep(pid_t child, const std::filesystem::path& program) {
  const std::filesystem::path proc = "/proc/" + std::to_string(child);
  const std::filesystem::path binary = std::filesystem::weakly_canonical(program);
  // 200000 rounds of at least 50 microseconds each: the wait gives up after 10 seconds or more.
  for (int i = 0; i < 200000; ++i) {
    std::error_code error;
    // Until exec, this link names the test's own binary, so a sleep of the forked copy is not
    // mistaken for the program's.
    if (std::filesystem::read_symlink(proc / "exe", error) == binary && !error) {
      // The state follows the command's name in parentheses: "123 (name) S ...".
      const std::string stat = ReadAll(proc / "stat");
      // The last parenthesis, because the name may hold one itself, as in "123 (a) b) S". An
      // unreadable file gives "" and so npos.
      const std::size_t name_end = stat.rfind(')');
      if (name_end != std::string::npos && stat.compare(name_end, 3, ") S") == 0) return true;
    }
    if (::waitpid(child, nullptr, WNOHANG) == child) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

Finished WaitForProgram(pid_t child, const Outputs& outputs) {
  int status = 0;
  ::waitpid(child, &status, 0);
  Finished finished;
  if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
  finished.out = ReadAll(outputs.out);
  finished.err = ReadAll(outputs.err);
  return finished;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace kolvento::test
