#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "inspect/fd_output_file.h"
#include "inspect/inspect_command.h"
#include "inspect/inspect_options.h"

using namespace kolvento;

namespace {

Status MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return Status::Ok();
  const int error = errno;
  struct stat info {};
  if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Status::Ok();
  return Status::Error("mkdir " + path + ": " + std::strerror(error));
}

OpenedInput OpenInput(const std::string& path) {
  if (path == "-") return {StandardInputStream(), Status::Ok()};
  return OpenInputFile(path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedInspectOptions parsed = ParseInspectOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "kolvento-inspect: %s\n", parsed.error.c_str());
    return kInspectUsage;
  }
  FdOutputFile standard_output(STDOUT_FILENO);
  FdOutputFile standard_error(STDERR_FILENO);
  InspectEnvironment environment{&OpenInput, &MakeDirectory, PosixFileSystem(), standard_output, standard_error};
  return RunInspect(*parsed.options, environment);
}
