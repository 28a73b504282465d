#pragma once

// The program's arguments on Windows, from its wide command line. No
// windows.h here.
#include <optional>
#include <string>
#include <vector>

namespace kolvento {

struct CommandLineArguments {
  std::vector<std::string> arguments;  // after the program's own name, in UTF-8
  std::optional<std::string> refused;  // why they cannot be read; then no arguments
};

// `command_line` split as Windows' own programs split it
// (CommandLineToArgvW), each argument converted to UTF-8. An argument that
// is no Unicode text (half of a surrogate pair) is refused by its number,
// never read as something else.
CommandLineArguments ArgumentsOfCommandLine(const wchar_t* command_line);

}  // namespace kolvento
