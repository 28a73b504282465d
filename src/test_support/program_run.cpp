#include "test_support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kolvento::test {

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
  if (in_child) in_child();
  std::string name = program.string();
  std::vector<char*> argv{name.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(name.c_str(), argv.data());
  ::_exit(98);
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
