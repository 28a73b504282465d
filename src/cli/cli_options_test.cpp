#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kolvento::cli {
namespace {

CliOptions Defaults() { return {}; }

CliOptions With(const std::function<void(CliOptions&)>& change) {
  CliOptions options;
  change(options);
  return options;
}

struct AcceptedCase {
  const char* comment;
  std::vector<std::string_view> args;
  CliOptions expected;
};

TEST(CliOptionsTest, AcceptedCommandLines) {
  const AcceptedCase cases[] = {
      {"the defaults are the window's", {}, Defaults()},
      {"every option, both value forms",
       {"--count", "10000", "--seed=4294967295", "--dir", "/tmp/x", "--quiet", "--recordings"},
       With([](CliOptions& o) {
         o.settings.count = 10000;
         o.settings.mode = OutputMode::kWithRecordings;
         o.settings.directory = "/tmp/x";
         o.settings.seed = 4294967295u;
         o.quiet = true;
       })},
      {"the terminal's largest count", {"--count", "1000000000"}, With([](CliOptions& o) {
         o.settings.count = 1'000'000'000;
       })},
      {"any output name", {"-o", "out/calls.bin"}, With([](CliOptions& o) {
         o.settings.output_path = "out/calls.bin";
       })},
      {"standard output", {"--output=-"}, With([](CliOptions& o) { o.settings.to_standard_output = true; })},
      {"a later output name replaces standard output", {"-o", "-", "-o", "x"}, With([](CliOptions& o) {
         // A whole string moved in: g++ 12 warns falsely (-Wrestrict) on assigning "x" here.
         o.settings.output_path = std::string("x");
       })},
      {"a part of a seeded run", {"--part", "3/7", "--seed", "5"}, With([](CliOptions& o) {
         o.settings.part = RunPart{3, 7};
         o.settings.seed = 5;
       })},
      {"the largest part number", {"--seed=5", "--part=4294967295/4294967295"}, With([](CliOptions& o) {
         o.settings.part = RunPart{4294967295, 4294967295};
         o.settings.seed = 5;
       })},
      {"the lowest count and seed", {"--count=1", "--seed", "0"}, With([](CliOptions& o) {
         o.settings.count = 1;
         o.settings.seed = 0;
       })},
      {"a leading zero is still decimal", {"--seed", "010", "--count=0100"}, With([](CliOptions& o) {
         o.settings.seed = 10;
         o.settings.count = 100;
       })},
      {"a repeated option: the last value wins",
       {"--count", "5", "--count=7", "--dir", "a", "--dir", "b", "--seed", "1", "--seed", "2"},
       With([](CliOptions& o) {
         o.settings.count = 7;
         o.settings.directory = std::string("b");  // as "x" above
         o.settings.seed = 2u;
       })},
      {"a repeated flag", {"--quiet", "--quiet", "--recordings", "--recordings"}, With([](CliOptions& o) {
         o.quiet = true;
         o.settings.mode = OutputMode::kWithRecordings;
       })},
      {"a value that looks like an option is still the value", {"--dir", "--quiet"}, With([](CliOptions& o) {
         o.settings.directory = "--quiet";
       })},
      {"a value may hold '='", {"--dir=a=b"}, With([](CliOptions& o) { o.settings.directory = "a=b"; })},
      {"help, long", {"--help"}, With([](CliOptions& o) { o.show_help = true; })},
      {"help, short", {"-h"}, With([](CliOptions& o) { o.show_help = true; })},
      {"version", {"--version"}, With([](CliOptions& o) { o.show_version = true; })},
      {"the short forms", {"-q", "-V"}, With([](CliOptions& o) {
         o.quiet = true;
         o.show_version = true;
       })},
  };
  for (const AcceptedCase& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.args);
    ASSERT_TRUE(parsed.options) << c.comment << ": " << parsed.error;
    const CliOptions& got = *parsed.options;
    EXPECT_EQ(got.settings.count, c.expected.settings.count) << c.comment;
    EXPECT_EQ(got.settings.mode, c.expected.settings.mode) << c.comment;
    EXPECT_EQ(got.settings.directory, c.expected.settings.directory) << c.comment;
    EXPECT_EQ(got.settings.seed, c.expected.settings.seed) << c.comment;
    EXPECT_EQ(got.settings.output_path, c.expected.settings.output_path) << c.comment;
    EXPECT_EQ(got.settings.to_standard_output, c.expected.settings.to_standard_output) << c.comment;
    EXPECT_EQ(got.settings.part.has_value(), c.expected.settings.part.has_value()) << c.comment;
    if (got.settings.part && c.expected.settings.part) {
      EXPECT_EQ(got.settings.part->index, c.expected.settings.part->index) << c.comment;
      EXPECT_EQ(got.settings.part->count, c.expected.settings.part->count) << c.comment;
    }
    EXPECT_EQ(got.quiet, c.expected.quiet) << c.comment;
    EXPECT_EQ(got.show_help, c.expected.show_help) << c.comment;
    EXPECT_EQ(got.show_version, c.expected.show_version) << c.comment;
  }
}

struct RefusedCase {
  const char* comment;
  std::vector<std::string_view> args;
  const char* error;  // the whole line, without the program's name
};

TEST(CliOptionsTest, RefusedCommandLinesSayWhatIsAccepted) {
  const RefusedCase cases[] = {
      {"count below the range", {"--count", "0"}, "invalid count of calls '0': allowed 1 to 1000000000"},
      {"count above the range",
       {"--count", "1000000001"},
       "invalid count of calls '1000000001': allowed 1 to 1000000000"},
      {"count far above the range",
       {"--count", "99999999999999999999"},
       "invalid count of calls '99999999999999999999': allowed 1 to 1000000000"},
      {"count with a suffix", {"--count", "12a"}, "invalid count of calls '12a': allowed 1 to 1000000000"},
      {"negative count", {"--count=-5"}, "invalid count of calls '-5': allowed 1 to 1000000000"},
      {"count with a sign", {"--count", "+5"}, "invalid count of calls '+5': allowed 1 to 1000000000"},
      {"count in hexadecimal", {"--count", "0x10"}, "invalid count of calls '0x10': allowed 1 to 1000000000"},
      {"count with a space", {"--count", " 5"}, "invalid count of calls ' 5': allowed 1 to 1000000000"},
      {"count missing its value", {"--count"}, "option --count needs a value"},
      {"seed above 32 bits", {"--seed", "4294967296"}, "invalid seed '4294967296': allowed 0 to 4294967295"},
      {"seed in hexadecimal", {"--seed", "0x10"}, "invalid seed '0x10': allowed 0 to 4294967295"},
      {"seed that is not a number", {"--seed", "abc"}, "invalid seed 'abc': allowed 0 to 4294967295"},
      {"empty seed", {"--seed="}, "invalid seed '': allowed 0 to 4294967295"},
      {"an empty seed does not take the next argument", {"--seed=", "5"}, "invalid seed '': allowed 0 to 4294967295"},
      {"part without a seed: the parts would not be of one file",
       {"--part", "1/2"},
       "--part needs --seed: every part must draw from one seed"},
      {"part number 0",
       {"--seed", "1", "--part", "0/4"},
       "invalid part '0/4': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"part beyond N",
       {"--seed", "1", "--part", "5/4"},
       "invalid part '5/4': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"N of 0", {"--seed", "1", "--part", "0/0"}, "invalid part '0/0': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"N above 32 bits",
       {"--seed", "1", "--part", "1/4294967296"},
       "invalid part '1/4294967296': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"part without N", {"--seed", "1", "--part", "3"}, "invalid part '3': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"part with a sign",
       {"--seed", "1", "--part", "-1/4"},
       "invalid part '-1/4': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"part with two slashes",
       {"--seed", "1", "--part", "1/2/3"},
       "invalid part '1/2/3': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"empty part", {"--seed", "1", "--part="}, "invalid part '': allowed K/N, where 1 ≤ K ≤ N ≤ 4294967295"},
      {"empty output name", {"--output="}, "an empty file name in --output"},
      {"output missing its name", {"-o"}, "option -o needs a value"},
      {"an output name and a directory",
       {"-o", "x.XR6", "--dir", "d"},
       "--output and --dir exclude each other: --dir is for the file's own name"},
      {"empty directory", {"--dir="}, "an empty directory name in --dir"},
      {"an empty directory does not take the next option", {"--dir=", "--quiet"}, "an empty directory name in --dir"},
      {"directory missing its value", {"--quiet", "--dir"}, "option --dir needs a value"},
      {"unknown option", {"--bogus"}, "unknown option '--bogus' (see --help)"},
      {"unknown short option", {"-x"}, "unknown option '-x' (see --help)"},
      {"a stray argument", {"100"}, "unknown option '100' (see --help)"},
      {"a value on a flag", {"--quiet=yes"}, "option --quiet takes no value"},
      {"a true value on a flag", {"--recordings=1"}, "option --recordings takes no value"},
      {"a false value on a flag", {"--quiet=false"}, "option --quiet takes no value"},
      {"a value on help", {"--help=1"}, "option --help takes no value"},
      {"an error after help still counts",
       {"--help", "--count", "0"},
       "invalid count of calls '0': allowed 1 to 1000000000"},
  };
  for (const RefusedCase& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.args);
    EXPECT_FALSE(parsed.options) << c.comment;
    EXPECT_EQ(parsed.error, c.error) << c.comment;
  }
}

TEST(CliOptionsTest, HelpNamesEveryOption) {
  const std::string help = HelpText();
  for (const char* name :
       {"--count", "--recordings", "--dir", "--output", "--seed", "--part", "--quiet", "--help", "--version"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  EXPECT_NE(help.find("Exit status: 0"), std::string::npos) << help;
}

}  // namespace
}  // namespace kolvento::cli
