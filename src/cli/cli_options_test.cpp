/*
 * Checks both stages of option handling: parsing the command line, then merging a scenario file
 * into the result. Tables of cases drive the tests: accepted command lines are compared field by
 * field with an expected CliOptions, and refused ones with the exact error line. The scenario
 * tests write small TOML files into a temporary directory, call ParseOptions and then
 * ApplyScenario on what it returned, and check which source settled each value. The error texts
 * are spelled out here, so a change of wording in the program also needs a change in these tables.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_support/temporary_directory.h"

namespace kolvento::cli {
namespace {

// Uses the same initial values the parser starts from, so its case shows that an empty command
// line changes nothing, not what the defaults are. The scenario test further down pins those: a
// count of 100, no seed and kPlain.
CliOptions Defaults() { return {}; }

// Starts from the defaults and applies `change`, so a case names just the fields that differ. The
// fields it leaves alone are expected to keep their defaults, which also catches an option that
// sets a compared field it should not.
CliOptions With(const std::function<void(CliOptions&)>& change) {
  CliOptions options;
  change(options);
  return options;
}

// `args` holds views, not copies. The cases here point at string literals, which live as long as
// the program.
struct AcceptedCase {
  const char* comment;
  std::vector<std::string_view> args;
  CliOptions expected;
};

// Runs ParseOptions alone, so the files and directories named in the cases need not exist: a
// scenario's path is stored here, not opened.
TEST(CliOptionsTest, AcceptedCommandLines) {
  const AcceptedCase cases[] = {
      {"the defaults are the window's", {}, Defaults()},
      {"every option, both value forms",
       {"--count", "10000", "--seed=4294967295", "--dir", "/tmp/x", "--quiet", "--recordings"},
       With([](CliOptions& o) {
         o.settings.count = 10000;
         o.settings.mode = OutputMode::kWithRecordings;
         o.settings.directory = "/tmp/x";
         // 2^32 - 1, the largest seed, given in the joined `=` form while the count uses the
         // separate one.
         o.settings.seed = 4294967295u;
         o.quiet = true;
         o.count_given = true;
         o.mode_given = true;
       })},
      {"the terminal's largest count", {"--count", "1000000000"}, With([](CliOptions& o) {
         // The upper bound itself is accepted, and it still fits the int that holds the count.
         // 1000000001 is among the refused cases below.
         o.settings.count = 1'000'000'000;
         o.count_given = true;
       })},
      {"any output name", {"-o", "out/calls.bin"}, With([](CliOptions& o) {
         o.settings.output_path = "out/calls.bin";
       })},
      {"standard output", {"--output=-"}, With([](CliOptions& o) { o.settings.to_standard_output = true; })},
      {"a provenance beside the file", {"-o", "x", "--provenance", "x.json"}, With([](CliOptions& o) {
         // The two names differ, which passes the check that refuses a provenance in the output's
         // place.
         o.settings.output_path = std::string("x");
         o.settings.provenance_path = std::string("x.json");
       })},
      {"a later output name replaces standard output", {"-o", "-", "-o", "x"}, With([](CliOptions& o) {
         // A whole string moved in: g++ 12 warns falsely (-Wrestrict) on assigning "x" here.
         o.settings.output_path = std::string("x");
       })},
      {"a part of a seeded run", {"--part", "3/7", "--seed", "5"}, With([](CliOptions& o) {
         // --part comes before --seed here. The pair is checked after the whole line is parsed, so
         // their order does not matter.
         o.settings.part = RunPart{3, 7};
         o.settings.seed = 5;
       })},
      {"the largest part number", {"--seed=5", "--part=4294967295/4294967295"}, With([](CliOptions& o) {
         // K may equal N. The value is above the range of a signed 32-bit integer, so this also
         // shows that the part's fields are wide enough.
         o.settings.part = RunPart{4294967295, 4294967295};
         o.settings.seed = 5;
       })},
      {"the lowest count and seed", {"--count=1", "--seed", "0"}, With([](CliOptions& o) {
         o.settings.count = 1;
         // Seed 0 is a seed that was given, and must not be confused with an absent one.
         o.settings.seed = 0;
         o.count_given = true;
       })},
      {"a leading zero is still decimal", {"--seed", "010", "--count=0100"}, With([](CliOptions& o) {
         // "010" must read as 10: a reader that took the leading zero for octal would give 8.
         o.settings.seed = 10;
         o.settings.count = 100;
         o.count_given = true;
       })},
      {"a repeated option: the last value wins",
       {"--count", "5", "--count=7", "--dir", "a", "--dir", "b", "--seed", "1", "--seed", "2"},
       With([](CliOptions& o) {
         // The handler runs for 5 and then for 7, and the second call overwrites the first. The
         // directory and the seed follow the same rule.
         o.settings.count = 7;
         o.settings.directory = std::string("b");  // as "x" above
         o.settings.seed = 2u;
         o.count_given = true;
       })},
      {"a repeated flag", {"--quiet", "--quiet", "--recordings", "--recordings"}, With([](CliOptions& o) {
         // Setting a flag twice gives the same state as setting it once; it does not toggle.
         o.quiet = true;
         o.settings.mode = OutputMode::kWithRecordings;
         o.mode_given = true;
       })},
      {"a value that looks like an option is still the value", {"--dir", "--quiet"}, With([](CliOptions& o) {
         // `quiet` stays false in the expected options: the argument after --dir is used up as its
         // value and is not read again as a flag.
         o.settings.directory = "--quiet";
       })},
      {"a value may hold '='", {"--dir=a=b"}, With([](CliOptions& o) { o.settings.directory = "a=b"; })},
      {"a scenario, printed", {"--scenario", "office.toml", "--print-scenario"}, With([](CliOptions& o) {
         o.scenario_path = "office.toml";
         o.print_scenario = true;
       })},
      {"a part may take its seed from the scenario", {"--part", "2/3", "--scenario=s.toml"}, With([](CliOptions& o) {
         // The seed is still empty at this point. ParseOptions lets it pass because a scenario is
         // named, and ApplyScenario refuses the run if the file gives no seed either.
         o.settings.part = RunPart{2, 3};
         o.scenario_path = "s.toml";
       })},
      {"no recordings, said last, wins", {"--recordings", "--no-recordings"}, With([](CliOptions& o) {
         // The mode ends at its default, so mode_given is the one trace left by the two flags. It
         // matters later: it keeps a scenario's `recordings = true` from overriding
         // --no-recordings.
         o.mode_given = true;
       })},
      {"recordings, said last, wins", {"--no-recordings", "--recordings"}, With([](CliOptions& o) {
         o.settings.mode = OutputMode::kWithRecordings;
         o.mode_given = true;
       })},
      {"help, long", {"--help"}, With([](CliOptions& o) { o.show_help = true; })},
      {"help, short", {"-h"}, With([](CliOptions& o) { o.show_help = true; })},
      {"version", {"--version"}, With([](CliOptions& o) { o.show_version = true; })},
      {"the short forms", {"-q", "-V", "-n", "250"}, With([](CliOptions& o) {
         // Asking for the version does not end the parsing: the -n after -V is still read and
         // stored.
         o.quiet = true;
         o.show_version = true;
         o.settings.count = 250;
         o.count_given = true;
       })},
      {"the short count, joined to its value", {"-n9"}, With([](CliOptions& o) {
         o.settings.count = 9;
         o.count_given = true;
       })},
  };
  for (const AcceptedCase& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.args);
    // Must stop the test on failure, because the next line dereferences the options, which are
    // absent after an error.
    ASSERT_TRUE(parsed.options) << c.comment << ": " << parsed.error;
    const CliOptions& got = *parsed.options;
    EXPECT_EQ(got.settings.count, c.expected.settings.count) << c.comment;
    EXPECT_EQ(got.settings.mode, c.expected.settings.mode) << c.comment;
    EXPECT_EQ(got.settings.directory, c.expected.settings.directory) << c.comment;
    EXPECT_EQ(got.settings.seed, c.expected.settings.seed) << c.comment;
    EXPECT_EQ(got.settings.output_path, c.expected.settings.output_path) << c.comment;
    EXPECT_EQ(got.settings.to_standard_output, c.expected.settings.to_standard_output) << c.comment;
    // Presence is compared first, so a part on one side alone fails here. The fields are then read
    // only when both sides have one.
    EXPECT_EQ(got.settings.part.has_value(), c.expected.settings.part.has_value()) << c.comment;
    if (got.settings.part && c.expected.settings.part) {
      EXPECT_EQ(got.settings.part->index, c.expected.settings.part->index) << c.comment;
      EXPECT_EQ(got.settings.part->count, c.expected.settings.part->count) << c.comment;
    }
    EXPECT_EQ(got.quiet, c.expected.quiet) << c.comment;
    EXPECT_EQ(got.show_help, c.expected.show_help) << c.comment;
    EXPECT_EQ(got.show_version, c.expected.show_version) << c.comment;
    EXPECT_EQ(got.scenario_path, c.expected.scenario_path) << c.comment;
    EXPECT_EQ(got.print_scenario, c.expected.print_scenario) << c.comment;
    EXPECT_EQ(got.count_given, c.expected.count_given) << c.comment;
    EXPECT_EQ(got.mode_given, c.expected.mode_given) << c.comment;
  }
}

struct RefusedCase {
  const char* comment;
  std::vector<std::string_view> args;
  const char* error;  // the whole line, without the program's name
};

// The error is compared as a whole, so the cases also pin the quoted input and the limits printed
// in the message.
TEST(CliOptionsTest, RefusedCommandLinesSayWhatIsAccepted) {
  // The number cases hold the reader to bare decimal digits: no sign, space, suffix or hexadecimal
  // prefix. 99999999999999999999 does not fit in 64 bits, so it shows that an overflow is refused
  // and does not wrap into the range. For parts, "5/4" fails because K is limited by the N of 4,
  // and "0/0" because N itself starts at 1. The cases with an empty value after `=` show that the
  // next argument is not taken in its place.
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
      {"the short count missing its value", {"-n"}, "option -n needs a value"},
      {"the short count is checked as the long one",
       {"-n", "0"},
       "invalid count of calls '0': allowed 1 to 1000000000"},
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
      {"empty scenario name", {"--scenario="}, "an empty file name in --scenario"},
      {"empty provenance name", {"--provenance="}, "an empty file name in --provenance"},
      {"the provenance in the file's place",
       {"-o", "x", "--provenance", "x"},
       "--provenance and --output name the same file: the provenance goes beside the file"},
      {"scenario missing its name", {"--scenario"}, "option --scenario needs a value"},
      {"a value on --no-recordings", {"--no-recordings=1"}, "option --no-recordings takes no value"},
      {"output missing its name", {"-o"}, "option -o needs a value"},
      {"an output name and a directory",
       {"-o", "x.XR6", "--dir", "d"},
       "--output and --dir exclude each other: --dir is for the file's own name"},
      {"empty directory", {"--dir="}, "an empty directory name in --dir"},
      {"an empty directory does not take the next option", {"--dir=", "--quiet"}, "an empty directory name in --dir"},
      {"directory missing its value", {"--quiet", "--dir"}, "option --dir needs a value"},
      {"unknown option", {"--bogus"}, "unknown option '--bogus' (see --help)"},
      {"a slip of an option", {"--scenaro", "x.toml"}, "unknown option '--scenaro' (did you mean --scenario?)"},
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
    // A plain expectation is enough, since `error` can be read whether or not the options are
    // present.
    EXPECT_FALSE(parsed.options) << c.comment;
    EXPECT_EQ(parsed.error, c.error) << c.comment;
  }
}

TEST(CliOptionsTest, HelpNamesEveryOption) {
  const std::string help = HelpText();
  // The names are searched with both dashes: "--print-scenario" contains "-scenario" but not
  // "--scenario", so a longer option's name cannot satisfy the search for a shorter one. The same
  // holds for --no-recordings and --recordings.
  for (const char* name : {"--count", "--recordings", "--no-recordings", "--dir", "--output", "--seed", "--part",
                           "--scenario", "--provenance", "--print-scenario", "--quiet", "--help", "--version"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  EXPECT_NE(help.find("Exit status: 0"), std::string::npos) << help;
}

// The command line first, then the scenario, then the defaults: for the
// count, the seed and the file, each on its own.
TEST(CliOptionsTest, TheCommandLineWinsOverTheScenarioWhichWinsOverTheDefaults) {
  test::TemporaryDirectory dir("kolvento-cli-options");
  // Kept as named strings because the cases hold views of them: a temporary string would be gone
  // before ParseOptions read its argument.
  const std::string full = (dir / "full.toml").string();
  const std::string laws_only = (dir / "laws.toml").string();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before ApplyScenario opens it. The count, seed and recordings all differ from the defaults, so
  // each result shows where it came from.
  std::ofstream(full) << "count = 300\nseed = 8\nrecordings = true\n[kinds]\nweights = [1, 1, 0, 0]\n";
  std::ofstream(laws_only) << "[kinds]\nweights = [1, 1, 0, 0]\n";
  struct Case {
    const char* comment;
    std::vector<std::string_view> args;
    int count;
    std::optional<std::uint32_t> seed;
    OutputMode mode;
  };
  // In the expected values, 300, 8 and recordings come from full.toml, while 100, no seed and
  // kPlain are the defaults. The command line's seed of 0 must beat the file's 8, so precedence
  // has to depend on whether a seed was given and not on its value. Likewise --no-recordings must
  // win although it asks for what is already the default.
  const Case cases[] = {
      {"the scenario's own", {"--scenario", full}, 300, 8, OutputMode::kWithRecordings},
      {"the command line's count", {"--scenario", full, "--count", "5"}, 5, 8, OutputMode::kWithRecordings},
      {"the command line's seed", {"--seed", "0", "--scenario", full}, 300, 0, OutputMode::kWithRecordings},
      {"no recordings on the command line", {"--scenario", full, "--no-recordings"}, 300, 8, OutputMode::kPlain},
      {"a scenario without them: the defaults", {"--scenario", laws_only}, 100, std::nullopt, OutputMode::kPlain},
      {"a scenario without them and a command line with them",
       {"--scenario", laws_only, "--recordings", "--count", "7", "--seed", "3"},
       7,
       3,
       OutputMode::kWithRecordings},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = ParseOptions(c.args);
    ASSERT_TRUE(parsed.options) << c.comment << ": " << parsed.error;
    // A reference, so ApplyScenario changes the parsed options in place and the checks below see
    // the merged result.
    CliOptions& options = *parsed.options;
    EXPECT_EQ(ApplyScenario(options, SystemFileSystem()), std::nullopt) << c.comment;
    EXPECT_EQ(options.settings.count, c.count) << c.comment;
    EXPECT_EQ(options.settings.seed, c.seed) << c.comment;
    EXPECT_EQ(options.settings.mode, c.mode) << c.comment;
    // Guards the dereference of the scenario on the next line.
    ASSERT_TRUE(options.settings.scenario) << c.comment;
    // The weights stand in both files and no case overrides them, so they must arrive unchanged
    // whichever source wins the rest.
    EXPECT_EQ(options.settings.scenario->kinds, (scenario::KindLaw{{1, 1, 0, 0}})) << c.comment;
    // A SHA-256 is 32 bytes, which makes 64 hexadecimal digits.
    EXPECT_EQ(options.settings.scenario_sha256.size(), 64u) << c.comment;
    // What --print-scenario shows is what the run takes.
    const scenario::Scenario in_effect = ScenarioInEffect(options);
    EXPECT_EQ(in_effect.count, c.count) << c.comment;
    EXPECT_EQ(in_effect.seed, c.seed) << c.comment;
    EXPECT_EQ(in_effect.recordings, c.mode == OutputMode::kWithRecordings) << c.comment;
    EXPECT_EQ(in_effect.kinds, options.settings.scenario->kinds) << c.comment;
  }
}

TEST(CliOptionsTest, AScenarioThatCannotBeTakenIsRefusedInOneLine) {
  test::TemporaryDirectory dir("kolvento-cli-options");
  const std::string broken = (dir / "broken.toml").string();
  const std::string unseeded = (dir / "unseeded.toml").string();
  const std::string missing = (dir / "missing.toml").string();
  std::ofstream(broken) << "count = 5\n\n[kinds]\nweights = [1, -1, 0, 0]\n";
  // A valid scenario that lacks a seed, so only its combination with --part is refused.
  std::ofstream(unseeded) << "count = 5\n";
  struct Case {
    const char* comment;
    std::vector<std::string_view> args;
    // A string and not a literal, because the expected text contains a path known only at run
    // time.
    std::string error;
  };
  const Case cases[] = {
      {"a problem in the file: where it is", {"--scenario", broken}, broken + ":4:15: weights[1] must be 0 or more"},
      {"no file", {"--scenario", missing}, "cannot open " + missing + ": No such file or directory"},
      {"a part with a seed from neither",
       {"--part", "1/2", "--scenario", unseeded},
       "--part needs --seed: every part must draw from one seed"},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = ParseOptions(c.args);
    // Parsing must accept all three command lines, since the refusal under test belongs to
    // ApplyScenario. The part without a seed gets this far only because a scenario is named.
    ASSERT_TRUE(parsed.options) << c.comment << ": " << parsed.error;
#ifdef _WIN32
    // The reason is the system's own words, which differ from one Windows (or Wine) to the next.
    if (c.error.ends_with(": No such file or directory")) {
      // If the scenario were accepted, the empty fallback would fail the prefix test below, with
      // no absent value dereferenced.
      const std::string error = ApplyScenario(*parsed.options, SystemFileSystem()).value_or("");
      const std::string named = "cannot open " + missing + ": ";
      // The length test requires some reason after the prefix, whatever its wording.
      EXPECT_TRUE(error.starts_with(named) && error.size() > named.size()) << c.comment << ": " << error;
      continue;
    }
#endif
    // Compares an optional with a string: an absent error is unequal to the text, so a scenario
    // that was wrongly accepted fails here too.
    EXPECT_EQ(ApplyScenario(*parsed.options, SystemFileSystem()), c.error) << c.comment;
  }
}

}  // namespace
}  // namespace kolvento::cli
