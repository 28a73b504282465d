#include "damage/damage_options.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

ParsedDamageOptions Parse(std::vector<std::string_view> args) { return ParseDamageOptions(args); }

TEST(DamageOptionsTest, ReadsASourceAndWhatToMake) {
  const ParsedDamageOptions one =
      Parse({"--seed", "7", "--count", "100", "--recordings", "--rule", "recording-length-mismatch", "--entry=4"});
  ASSERT_TRUE(one.options) << one.error;
  EXPECT_EQ(one.options->seed, 7u);
  EXPECT_EQ(one.options->count, 100);
  EXPECT_TRUE(one.options->recordings);
  EXPECT_EQ(one.options->rule, Rule::kRecordingLength);
  EXPECT_EQ(one.options->entry, 4u);

  const ParsedDamageOptions all = Parse({"--from", "Rozmowy.XR6", "--all", "corpus", "--entry-seed", "9"});
  ASSERT_TRUE(all.options) << all.error;
  EXPECT_EQ(all.options->from, "Rozmowy.XR6");
  EXPECT_EQ(all.options->corpus_directory, "corpus");
  EXPECT_EQ(all.options->entry_seed, 9u);

  EXPECT_TRUE(Parse({"--list-rules"}).options);
}

TEST(DamageOptionsTest, RefusesBadCommandLinesInOneLine) {
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } rows[] = {
      {{}, "podaj --rule, --all albo --list-rules (zobacz --help)"},
      {{"--seed", "1", "--count", "5", "--rule", "no-such-rule"},
       "nieznana reguła 'no-such-rule' (zobacz --list-rules)"},
      {{"--rule", "kind-out-of-range"}, "podaj źródło: --from PLIK albo --seed S --count N"},
      {{"--seed", "1", "--rule", "kind-out-of-range"}, "źródło generowane wymaga --seed i --count"},
      {{"--from", "a.XR6", "--seed", "1", "--all", "d"}, "opcja --from wyklucza --seed, --count i --recordings"},
      {{"--from", "a.XR6", "--rule", "kind-out-of-range", "--all", "d"}, "opcje --rule i --all wykluczają się"},
      {{"--from", "a.XR6", "--rule", "kind-out-of-range", "--entry", "0"},
       "nieprawidłowy wpis '0': wpisy liczy się od 1"},
      {{"--from", "a.XR6", "--rule", "kind-out-of-range", "--entry", "2", "--entry-seed", "1"},
       "opcje --entry i --entry-seed wykluczają się"},
      {{"--from", "a.XR6", "--all", "d", "--entry", "2"}, "opcja --entry dotyczy tylko --rule"},
      {{"--from", "a.XR6", "--all", "d", "-o", "x"}, "opcja --output dotyczy tylko --rule"},
      {{"--seed", "1", "--count", "10001", "--all", "d"},
       "nieprawidłowa liczba rozmów '10001': dozwolone od 1 do 10000"},
      {{"--from=", "--all", "d"}, "pusta nazwa w --from"},
  };
  for (const auto& row : rows) {
    const ParsedDamageOptions parsed = Parse(row.args);
    EXPECT_FALSE(parsed.options) << row.error;
    EXPECT_EQ(parsed.error, row.error);
  }
}

}  // namespace
}  // namespace kolvento
