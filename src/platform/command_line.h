#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kolvento {

// One option of a command line, as the command-line tools read them:
// "--name", "--name value" or "--name=value".
struct CommandLineOption {
  std::string_view name;
  std::string_view value;  // empty for an option that takes none
  std::string error;       // one line, in Polish, when the option is malformed
};

// Reads args[i] as an option. For the names in `with_value` the value comes
// after '=' or from the next argument, which `i` then moves past; any other
// name must come without one.
inline CommandLineOption ReadOption(std::span<const std::string_view> args, std::size_t& i,
                                    std::initializer_list<std::string_view> with_value) {
  CommandLineOption option{args[i], {}, {}};
  std::optional<std::string_view> inline_value;
  if (const auto eq = option.name.find('='); option.name.starts_with("--") && eq != std::string_view::npos) {
    inline_value = option.name.substr(eq + 1);
    option.name = option.name.substr(0, eq);
  }
  bool takes_value = false;
  for (std::string_view name : with_value) takes_value = takes_value || name == option.name;
  if (!takes_value) {
    if (inline_value) option.error = "opcja " + std::string(option.name) + " nie przyjmuje wartości";
  } else if (inline_value) {
    option.value = *inline_value;
  } else if (i + 1 < args.size()) {
    option.value = args[++i];
  } else {
    option.error = "opcja " + std::string(option.name) + " wymaga wartości";
  }
  return option;
}

}  // namespace kolvento
