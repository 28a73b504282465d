/*
 * Checks ParseDamageOptions on whole command lines: accepted ones by the fields they fill, refused
 * ones by the exact error. The messages are written out here instead of taken from the texts, so a
 * change of wording fails a row. File names are only stored, so none of the named files has to
 * exist.
 */
#include "damage/damage_options.h"

#include <gtest/gtest.h>

#include <string>

namespace kolvento {
namespace {

// Gives the braced lists below a type. The vector may die on return, because the parsed options
// hold strings of their own.
ParsedDamageOptions Parse(std::vector<std::string_view> args) { return ParseDamageOptions(args); }

TEST(DamageOptionsTest, ReadsASourceAndWhatToMake) {
  // --entry=4 covers a value joined to its option; the others stand apart.
  const ParsedDamageOptions one =
      Parse({"--seed", "7", "--count", "100", "--recordings", "--rule", "recording-length-mismatch", "--entry=4"});
  // Stops the test here on a refusal, before the lines below dereference an empty optional.
  ASSERT_TRUE(one.options) << one.error;
  EXPECT_EQ(one.options->seed, 7u);
  EXPECT_EQ(one.options->count, 100);
  EXPECT_TRUE(one.options->recordings);
  EXPECT_EQ(one.options->rule, Rule::kRecordingLength);
  EXPECT_EQ(one.options->entry, 4u);

  // An entry seed goes with --all as well, where --entry would be refused.
  const ParsedDamageOptions all = Parse({"--from", "Rozmowy.XR6", "--all", "corpus", "--entry-seed", "9"});
  ASSERT_TRUE(all.options) << all.error;
  EXPECT_EQ(all.options->from, "Rozmowy.XR6");
  EXPECT_EQ(all.options->corpus_directory, "corpus");
  EXPECT_EQ(all.options->entry_seed, 9u);

  const ParsedDamageOptions short_count = Parse({"--seed", "7", "-n", "30", "--all", "corpus"});
  ASSERT_TRUE(short_count.options) << short_count.error;
  EXPECT_EQ(short_count.options->count, 30);

  EXPECT_TRUE(Parse({"--list-rules"}).options);
}

// A generated source takes every count kolvento-cli makes, no more.
TEST(DamageOptionsTest, TakesTheCountsOfTheGenerator) {
  // Both ends of the range and a value between them; the refusal rows below hold their neighbours
  // 0 and 1000000001.
  for (const std::string_view count : {"1", "20000", "1000000000"}) {
    const ParsedDamageOptions parsed = Parse({"--seed", "1", "--count", count, "--all", "x"});
    ASSERT_TRUE(parsed.options) << count << ": " << parsed.error;
    EXPECT_EQ(std::to_string(*parsed.options->count), count);
  }
}

TEST(DamageOptionsTest, RefusesBadCommandLinesInOneLine) {
  // Only the first failed check is reported, so some rows also fix the order of the checks: --from
  // with --seed 1 lacks a count too, yet must be told about the two sources.
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } rows[] = {
      {{}, "give --rule, --all or --list-rules (see --help)"},
      {{"--seed", "1", "--count", "5", "--rule", "no-such-rule"}, "unknown rule 'no-such-rule' (see --list-rules)"},
      {{"--rule", "kind-out-of-range"}, "give a source: --from FILE or --seed S --count N"},
      {{"--seed", "1", "--rule", "kind-out-of-range"}, "a generated source needs --seed and --count"},
      {{"--from", "a.XR6", "--seed", "1", "--all", "d"}, "option --from excludes --seed, --count and --recordings"},
      {{"--from", "a.XR6", "--rule", "kind-out-of-range", "--all", "d"}, "options --rule and --all exclude each other"},
      {{"--from", "a.XR6", "--rule", "kind-out-of-range", "--entry", "0"},
       "invalid entry '0': entries are counted from 1"},
      {{"--from", "a.XR6", "--rule", "kind-out-of-range", "--entry", "2", "--entry-seed", "1"},
       "options --entry and --entry-seed exclude each other"},
      {{"--from", "a.XR6", "--all", "d", "--entry", "2"}, "option --entry is only for --rule"},
      {{"--from", "a.XR6", "--all", "d", "-o", "x"}, "option --output is only for --rule"},
      {{"--seed", "1", "--count", "1000000001", "--all", "d"},
       "invalid count of calls '1000000001': allowed 1 to 1000000000"},
      {{"--seed", "1", "--count", "0", "--all", "d"}, "invalid count of calls '0': allowed 1 to 1000000000"},
      {{"--from=", "--all", "d"}, "an empty name in --from"},
      {{"--provenance", "p.json", "--count", "5", "--all", "d"},
       "option --provenance gives the source's run: it excludes --seed, --count, --recordings and --scenario"},
      {{"--provenance", "p.json", "--recordings", "--all", "d"},
       "option --provenance gives the source's run: it excludes --seed, --count, --recordings and --scenario"},
      {{"--provenance=", "--all", "d"}, "an empty name in --provenance"},
      {{"--from", "a.XR6", "--al", "d"}, "unknown option '--al' (did you mean --all?)"},
  };
  for (const auto& row : rows) {
    const ParsedDamageOptions parsed = Parse(row.args);
    // EXPECT lets the remaining rows run after a failure, and the expected text tells which row it
    // was.
    EXPECT_FALSE(parsed.options) << row.error;
    EXPECT_EQ(parsed.error, row.error);
  }
}

}  // namespace
}  // namespace kolvento
