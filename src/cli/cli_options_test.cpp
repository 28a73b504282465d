#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvento::cli {
namespace {

ParsedOptions Parse(std::vector<std::string_view> args) { return ParseOptions(args); }

TEST(CliOptionsTest, DefaultsAreTheWindows) {
  const ParsedOptions parsed = Parse({});
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->settings.count, 100);
  EXPECT_EQ(parsed.options->settings.mode, OutputMode::kPlain);
  EXPECT_EQ(parsed.options->settings.directory, ".");
  EXPECT_FALSE(parsed.options->settings.seed);
  EXPECT_FALSE(parsed.options->quiet);
}

TEST(CliOptionsTest, AcceptedForms) {
  const ParsedOptions parsed =
      Parse({"--count", "10000", "--seed=4294967295", "--dir", "/tmp/x", "--quiet", "--recordings"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->settings.count, 10000);
  EXPECT_EQ(parsed.options->settings.seed, 4294967295u);
  EXPECT_EQ(parsed.options->settings.directory, "/tmp/x");
  EXPECT_EQ(parsed.options->settings.mode, OutputMode::kWithRecordings);
  EXPECT_TRUE(parsed.options->quiet);
  EXPECT_EQ(Parse({"--count=1", "--seed", "0"}).options->settings.count, 1);
}

struct BadCase {
  const char* comment;
  std::vector<std::string_view> args;
  const char* says;  // part of the one-line message
};

TEST(CliOptionsTest, BadUsageSaysWhatIsAccepted) {
  const BadCase cases[] = {
      {"count below the range", {"--count", "0"}, "od 1 do 10000"},
      {"count above the range", {"--count", "10001"}, "od 1 do 10000"},
      {"count that is not a number", {"--count", "12a"}, "od 1 do 10000"},
      {"negative count", {"--count=-5"}, "od 1 do 10000"},
      {"count with a sign", {"--count", "+5"}, "od 1 do 10000"},
      {"count missing its value", {"--count"}, "wymaga wartości"},
      {"seed above 32 bits", {"--seed", "4294967296"}, "od 0 do 4294967295"},
      {"seed that is not a number", {"--seed", "abc"}, "od 0 do 4294967295"},
      {"empty seed", {"--seed="}, "od 0 do 4294967295"},
      {"unknown option", {"--bogus"}, "nieznana opcja"},
      {"a stray argument", {"100"}, "nieznana opcja"},
      {"a value on a flag", {"--quiet=yes"}, "nie przyjmuje"},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = Parse(c.args);
    EXPECT_FALSE(parsed.options) << c.comment;
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << c.comment << ": " << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << c.comment;
  }
}

}  // namespace
}  // namespace kolvento::cli
