#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kolvento {

// What a tool says about itself around the list of its options in --help.
struct CommandLineHelp {
  std::string usage;        // after "Usage: ", e.g. "kolvento-inspect [OPTIONS] FILE..."
  std::string description;  // lines between the usage and the options
  std::string footer;       // lines after the options: exit statuses
};

// The command line of one terminal tool, read the same way in every tool:
// "--name value", "--name=value", short forms ("-o value", "-q"), flags that
// take no value, a repeated option whose last value wins, "--" before free
// arguments that look like options. Each option's action runs in the order
// the options were given, so the first refusal on the line is the one told.
class CommandLine {
 public:
  // Accepts an option's value (storing it), or says in one line why not.
  // An empty result means accepted.
  using ValueReader = std::function<std::string(std::string_view value)>;

  explicit CommandLine(CommandLineHelp help);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // `names` as in "-q,--quiet" or "--recordings".
  void AddFlag(const std::string& names, const std::string& description, std::function<void()> on_given);
  // `value_name` stands for the value in --help ("N", "PLIK"). The reader
  // must refuse an empty value: "--name=" never takes the next argument.
  void AddValue(const std::string& names, const std::string& value_name, const std::string& description,
                ValueReader read);
  // The free arguments (files); without this, any free argument is refused.
  void AddOperands(const std::string& value_name, std::function<void(std::string_view)> add);

  // Reads the arguments that follow the program's name. Returns the first
  // usage error as one line, or nothing when every argument was accepted.
  std::optional<std::string> Parse(std::span<const std::string_view> args);

  std::string Help() const;

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

// A whole decimal number, digits only (no sign, spaces, base prefix or
// suffix; leading zeros are still decimal), within [low, high].
std::optional<std::uint64_t> ReadDecimal(std::string_view text, std::uint64_t low, std::uint64_t high);

}  // namespace kolvento
