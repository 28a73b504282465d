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

}  // namespace
}  // namespace kolvento
