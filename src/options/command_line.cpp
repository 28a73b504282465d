#include "options/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <map>
#include <vector>

#include "l10n/messages.h"

namespace kolvento {
namespace {

// CLI11's layout of the option list, with the order and words of our --help.
class HelpFormatter : public CLI::Formatter {
 public:
  explicit HelpFormatter(CommandLineHelp help) : help_(std::move(help)) {
    column_width(26);
    label("OPTIONS", Tr("OPTIONS"));
  }

  std::string make_help(const CLI::App* app, std::string /*name*/, CLI::AppFormatMode mode) const override {
    return FormatMessage(Tr("Usage: %s"), help_.usage.c_str()) + "\n" + help_.description + make_groups(app, mode) +
           "\n" + help_.footer;
  }

 private:
  CommandLineHelp help_;
};

std::string UnknownOption(std::string_view arg) {
  return FormatMessage(Tr("unknown option '%s' (see --help)"), std::string(arg).c_str());
}

}  // namespace

struct CommandLine::Parser {
  CLI::App app;
  std::map<const CLI::Option*, std::function<std::string(std::string_view)>> actions;
  bool has_operands = false;
};

CommandLine::CommandLine(CommandLineHelp help) : parser_(std::make_unique<Parser>()) {
  CLI::App& app = parser_->app;
  app.set_help_flag();  // --help is an ordinary flag: a usage error still wins over it
  app.allow_extras();   // unknown options are told in our own words
  app.formatter(std::make_shared<HelpFormatter>(std::move(help)));
  app.option_defaults()->group(Tr("Options"))->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

CommandLine::~CommandLine() = default;

void CommandLine::AddFlag(const std::string& names, const std::string& description, std::function<void()> on_given) {
  CLI::Option* option = parser_->app.add_flag(names, description)->disable_flag_override();
  parser_->actions[option] = [on_given = std::move(on_given)](std::string_view) {
    on_given();
    return std::string();
  };
}

void CommandLine::AddValue(const std::string& names, const std::string& value_name, const std::string& description,
                           ValueReader read) {
  CLI::Option* option = parser_->app.add_option(names, description)->option_text(value_name);
  parser_->actions[option] = std::move(read);
}

void CommandLine::AddOperands(const std::string& value_name, std::function<void(std::string_view)> add) {
  CLI::Option* option =
      parser_->app.add_option(value_name)->expected(0, CLI::detail::expected_max_vector_size)->allow_extra_args();
  parser_->actions[option] = [add = std::move(add)](std::string_view value) {
    add(value);
    return std::string();
  };
  parser_->has_operands = true;
}

std::optional<std::string> CommandLine::Parse(std::span<const std::string_view> args) {
  CLI::App& app = parser_->app;
  // CLI11 reads "--name=" as a bare "--name" and takes the next argument as
  // its value: "--dir= --quiet" would name a directory "--quiet".
  for (std::string_view arg : args) {
    if (arg == "--") break;
    for (const auto& [option, action] : parser_->actions) {
      if (option->get_positional() || option->get_expected_max() == 0) continue;
      for (const std::string& name : option->get_lnames()) {
        if (arg != "--" + name + "=") continue;
        std::string refusal = action({});
        return refusal.empty() ? FormatMessage(Tr("option %s needs a value"), ("--" + name).c_str()) : refusal;
      }
    }
  }

  // CLI11 takes a reversed list and eats it from the end.
  std::vector<std::string> unread(args.rbegin(), args.rend());
  try {
    app.parse(unread);
  } catch (const CLI::ArgumentMismatch&) {
    // A flag given a value, or a value option at the end of the line: the
    // last argument CLI11 took is that option.
    const std::string_view given = args[args.size() - unread.size() - 1];
    const std::string name(given.substr(0, given.find('=')));
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option != nullptr && option->get_expected_max() == 0) {
      return FormatMessage(Tr("option %s takes no value"), name.c_str());
    }
    return FormatMessage(Tr("option %s needs a value"), name.c_str());
  } catch (const CLI::ParseError&) {
    return Tr("bad usage (see --help)");
  }

  for (const std::string& extra : app.remaining()) {
    if (extra == "--" && parser_->has_operands) continue;  // the mark before the files, not an option
    return UnknownOption(extra);
  }
  std::map<const CLI::Option*, std::size_t> taken;
  for (const CLI::Option* option : app.parse_order()) {
    const std::string& value = option->results().at(taken[option]++);
    std::string refusal = parser_->actions.at(option)(value);
    if (!refusal.empty()) return refusal;
  }
  return std::nullopt;
}

std::string CommandLine::Help() const { return parser_->app.help(); }

std::optional<std::uint64_t> ReadDecimal(std::string_view text, std::uint64_t low, std::uint64_t high) {
  if (text.empty() || text.size() > 19) return std::nullopt;  // 19 digits always fit in 64 bits
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace kolvento
