#include <cstdio>
#include <string_view>
#include <vector>

#include "inspect/inspect_command.h"
#include "inspect/inspect_options.h"

using namespace kolvento;

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedInspectOptions parsed = ParseInspectOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "kolvento-inspect: %s\n", parsed.error.c_str());
    return kInspectUsage;
  }
  return RunInspect(*parsed.options, PosixFileSystem());
}
