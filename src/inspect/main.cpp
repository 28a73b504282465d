#include <cstdio>
#include <string_view>
#include <vector>

#include "inspect/inspect_command.h"
#include "inspect/inspect_options.h"
#include "l10n/messages.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"

using namespace kolvento;

namespace {

int Main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedInspectOptions parsed = ParseInspectOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "kolvento-inspect: %s\n", parsed.error.c_str());
    return kInspectUsage;
  }
  return RunInspect(*parsed.options, PosixFileSystem(), StopSignal);
}

}  // namespace

int main(int argc, char** argv) {
  ReopenClosedStandardStreams();
  UseUserLanguage();
  InstallStopSignals();
  const int status = Main(argc, argv);
  if (const Status closed = CloseStandardOutput(); !closed.ok()) {
    std::fprintf(stderr, "kolvento-inspect: %s\n", closed.message().c_str());
    return status == kInspectValid ? kInspectInvalid : status;
  }
  return status;
}
