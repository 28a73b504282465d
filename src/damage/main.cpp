#include <cstdio>
#include <string_view>
#include <vector>

#include "damage/damage_command.h"
#include "damage/damage_options.h"
#include "platform/program_frame.h"

using namespace kolvento;

int main(int argc, char** argv) {
  return RunProgram({"kolvento-damage", StopHandling::kInterrupt}, [&] {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedDamageOptions parsed = ParseDamageOptions(args);
    if (!parsed.options) {
      std::fprintf(stderr, "kolvento-damage: %s\n", parsed.error.c_str());
      return kExitUsage;
    }
    return RunDamage(*parsed.options, PosixFileSystem());
  });
}
