#include "options/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolvento {
namespace {

struct Option {
  const char* names;
  const char* value_name;  // empty for a flag
  const char* description;
};

std::string HelpOf(const std::vector<Option>& options) {
  CommandLine line({.usage = "tool [OPTIONS]", .description = "", .footer = ""});
  for (const Option& option : options) {
    if (std::string(option.value_name).empty()) {
      line.AddFlag(option.names, option.description, [] {});
    } else {
      line.AddValue(option.names, option.value_name, option.description,
                    [](std::string_view) { return std::string(); });
    }
  }
  return line.Help();
}

// The descriptions start two spaces after the widest option and its value,
// and no further right than column 40, past which a wider option has its
// description on the next line. Each expected listing is counted by hand.
TEST(CommandLineTest, HelpColumnsFollowTheWidestOption) {
  const struct {
    const char* comment;
    std::vector<Option> options;
    const char* listing;  // the lines of the option list, exactly
  } cases[] = {
      {"narrow options: the column comes in close",
       {{"-n,--count", "N", "calls"}, {"-q,--quiet", "", "quiet"}},
       "  -n,--count N  calls\n"
       "  -q,--quiet    quiet\n"},
      {"a long option and value, which a fixed column of 26 ran into its description",
       {{"--extract-wav", "DIRECTORY", "write each recording\nand its labels"}, {"--pcm", "", "16-bit"}},
       "  --extract-wav DIRECTORY  write each recording\n"
       "                           and its labels\n"
       "  --pcm                    16-bit\n"},
      {"an option too wide for the bound: its description on the next line",
       {{"--a-rather-long-option-name", "SOMETHING_LONG", "too wide"}, {"--short", "", "fits"}},
       "  --a-rather-long-option-name SOMETHING_LONG\n"
       "                                        too wide\n"
       "  --short                               fits\n"},
      {"letters of two bytes take one column each",
       {{"--rule", "REGUŁA", "reguła"}, {"--entry", "K", "wpis"}},
       "  --rule REGUŁA  reguła\n"
       "  --entry K      wpis\n"},
  };
  for (const auto& c : cases) {
    const std::string help = HelpOf(c.options);
    EXPECT_NE(help.find(c.listing), std::string::npos) << c.comment << ":\n" << help;
  }
}

// An unknown option is told with the known one it is a slip of, when one
// is close; otherwise with the pointer to --help.
TEST(CommandLineTest, NamesTheOptionAnUnknownOneIsASlipOf) {
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } cases[] = {
      {{"--cont", "5"}, "unknown option '--cont' (did you mean --count?)"},
      {{"--sede=5"}, "unknown option '--sede=5' (did you mean --seed?)"},
      {{"--recording"}, "unknown option '--recording' (did you mean --recordings?)"},
      {{"--no-recording"}, "unknown option '--no-recording' (did you mean --no-recordings?)"},
      {{"--out", "x"}, "unknown option '--out' (did you mean --output?)"},
      {{"--count", "5", "--Quiet"}, "unknown option '--Quiet' (did you mean --quiet?)"},
      {{"--colour"}, "unknown option '--colour' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"--"}, "unknown option '--' (see --help)"},
      {{"quiet"}, "unknown option 'quiet' (see --help)"},  // not an option at all
  };
  for (const auto& c : cases) {
    CommandLine line({.usage = "tool [OPTIONS]", .description = "", .footer = ""});
    const auto accept = [](std::string_view) { return std::string(); };
    line.AddValue("-n,--count", "N", "calls", accept);
    line.AddValue("--seed", "S", "seed", accept);
    line.AddValue("-o,--output", "FILE", "file", accept);
    line.AddFlag("--recordings", "with", [] {});
    line.AddFlag("--no-recordings", "without", [] {});
    line.AddFlag("-q,--quiet", "quiet", [] {});
    EXPECT_EQ(line.Parse(c.args), c.error) << c.args.front();
  }
}

}  // namespace
}  // namespace kolvento
