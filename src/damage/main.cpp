/*
 * Starts the damage tool: the arguments are parsed first, and a mistake in them ends the program
 * before RunDamage() touches a file.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "damage/damage_command.h"
#include "damage/damage_options.h"
#include "platform/console_text.h"
#include "platform/program_frame.h"

using namespace kolvento;

int main(int argc, char** argv) {
  return RunProgram({"kolvento-damage", StopHandling::kInterrupt}, [&] {
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    // These views point into the strings of arguments, which must outlive them.
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const ParsedDamageOptions parsed = ParseDamageOptions(args);
    if (!parsed.options) {
      WriteText(stderr, "kolvento-damage: " + parsed.error + "\n");
      return kExitUsage;
    }
    return RunDamage(*parsed.options, SystemFileSystem());
  });
}
