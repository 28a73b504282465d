#include "options/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "l10n/messages.h"
#include "spelling/nearest_name.h"

namespace kolvento {
namespace {

// Where the descriptions of the option list start: two spaces after the
// widest option with its value ("  --extract-wav DIRECTORY  "), so that no
// name runs into its description; but never further right than this, past
// which a wider name has its description on the next line.
constexpr std::size_t kMaxHelpColumn = 40;

// The columns a UTF-8 text takes on a terminal: one per character (the
// value names in Polish, "REGUŁA", have letters of two bytes).
std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation byte
  }));
}

// CLI11's layout of the option list, with the order and words of our --help.
class HelpFormatter : public CLI::Formatter {
 public:
  explicit HelpFormatter(CommandLineHelp help) : help_(std::move(help)) { label("OPTIONS", Tr("OPTIONS")); }

  // The column of the descriptions, worked out from the options of `app`.
  void FitColumnTo(const CLI::App& app) {
    std::size_t widest = 0;
    for (const CLI::Option* option : app.get_options()) {
      if (option->get_positional()) continue;  // not listed: the usage line names them
      widest = std::max(widest, Columns(make_option_name(option, false) + make_option_opts(option)));
    }
    column_width(std::min(2 + widest + 2, kMaxHelpColumn));
  }

  // CLI11's own layout, padded by characters instead of bytes.
  std::string make_option(const CLI::Option* option, bool is_positional) const override {
    std::string line = "  " + make_option_name(option, is_positional) + make_option_opts(option);
    const std::string description = make_option_desc(option);
    if (!description.empty()) {
      const std::size_t width = Columns(line);
      const std::string indent(column_width_, ' ');
      line += width < column_width_ ? std::string(column_width_ - width, ' ') : "\n" + indent;
      for (const char c : description) {
        line += c;
        if (c == '\n') line += indent;
      }
    }
    return line + "\n";
  }

  std::string make_help(const CLI::App* app, std::string /*name*/, CLI::AppFormatMode mode) const override {
    return FormatMessage(Tr("Usage: %s"), help_.usage.c_str()) + "\n" + help_.description + make_groups(app, mode) +
           "\n" + help_.footer;
  }

 private:
  CommandLineHelp help_;
};

// The refusal of `arg`, with the option of `app` it is a slip of, when one
// is close: "--cont" for --count, "-seed" or "--sede=5" for --seed.
std::string UnknownOption(std::string_view arg, const CLI::App& app) {
  std::optional<std::string> meant;
  const std::size_t dashes = arg.starts_with("--") ? 2 : 1;
  // A single dash before one letter is a short option: one letter is near every other.
  if (arg.starts_with('-') && arg.size() > dashes + 1) {
    const std::string_view name = arg.substr(dashes, arg.find('=') - dashes);
    std::vector<std::string> long_names;
    for (const CLI::Option* option : app.get_options()) {
      if (!option->get_positional())
        long_names.insert(long_names.end(), option->get_lnames().begin(), option->get_lnames().end());
    }
    const std::vector<std::string_view> known(long_names.begin(), long_names.end());
    meant = NearestName(name, known);
  }
  if (meant) {
    return FormatMessage(Tr("unknown option '%s' (did you mean --%s?)"), std::string(arg).c_str(), meant->c_str());
  }
  return FormatMessage(Tr("unknown option '%s' (see --help)"), std::string(arg).c_str());
}

}  // namespace

struct CommandLine::Parser {
  CLI::App app;
  std::shared_ptr<HelpFormatter> formatter;
  std::map<const CLI::Option*, std::function<std::string(std::string_view)>> actions;
  bool has_operands = false;
};

CommandLine::CommandLine(CommandLineHelp help) : parser_(std::make_unique<Parser>()) {
  CLI::App& app = parser_->app;
  app.set_help_flag();  // --help is an ordinary flag: a usage error still wins over it
  app.allow_extras();   // unknown options are told in our own words
  parser_->formatter = std::make_shared<HelpFormatter>(std::move(help));
  app.formatter(parser_->formatter);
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
    return UnknownOption(extra, app);
  }
  std::map<const CLI::Option*, std::size_t> taken;
  for (const CLI::Option* option : app.parse_order()) {
    const std::string& value = option->results().at(taken[option]++);
    std::string refusal = parser_->actions.at(option)(value);
    if (!refusal.empty()) return refusal;
  }
  return std::nullopt;
}

std::string CommandLine::Help() const {
  // Fitted now, once every option is known.
  parser_->formatter->FitColumnTo(parser_->app);
  return parser_->app.help();
}

std::optional<std::uint64_t> ReadDecimal(std::string_view text, std::uint64_t low, std::uint64_t high) {
  if (text.empty() || text.size() > 19) return std::nullopt;  // 19 digits always fit in 64 bits
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace kolvento
