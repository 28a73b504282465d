/*
 * Parses the command line into options and hands them to RunInspect, all within RunProgram, whose
 * result becomes the exit status.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/inspect_command.h"
#include "inspect/inspect_options.h"
#include "platform/console_text.h"
#include "platform/program_frame.h"
#include "platform/stop_signals.h"

using namespace kolvento;

int main(int argc, char** argv) {
  return RunProgram({"kolvento-inspect", StopHandling::kInterrupt}, [&] {
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    // Views into the strings of `arguments`, which must outlive `args` and stay unchanged while it
    // is used.
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const ParsedInspectOptions parsed = ParseInspectOptions(args);
    if (!parsed.options) {
      WriteText(stderr, "kolvento-inspect: " + parsed.error + "\n");
      return kExitUsage;
    }
    return RunInspect(*parsed.options, SystemFileSystem(), StopSignal);
  });
}
