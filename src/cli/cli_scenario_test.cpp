// kolvento-cli under a scenario, as a user runs it: the seed line names the
// scenario's file by its digest, a bad scenario writes nothing, the scenario
// in effect can be printed, and parts still make the whole file.
#include <regex>
#include <set>

#include "scenario/scenario_file.h"
#include "test_support/cli_fixture.h"

namespace kolvento::cli {
namespace {

constexpr const char* kOffice =
    "count = 3000\n"
    "seed = 42\n"
    "duplicates = 0.01\n"
    "\n"
    "[time]\n"
    "from = 2024-03-04\n"
    "to = 2024-03-31\n"
    "step = \"second\"\n"
    "hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]\n"
    "weekdays = [10,10,10,10,10,2,1]\n"
    "order = \"chronological\"\n"
    "\n"
    "[numbers]\n"
    "patterns = [ { pattern = \"48#########\", weight = 90 }, { pattern = \"0048#########\", weight = 10 } ]\n"
    "population = 300\n"
    "popularity = \"zipf\"\n"
    "include = [\"48600100200\"]\n";

class CliScenario : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    std::ofstream(Work("office.toml")) << kOffice;
  }

  // The SHA-256 of a file in work/, by sha256sum.
  std::string Sha256Of(const char* name) {
    const Finished run = Shell(std::string("sha256sum ") + name);
    return run.out.substr(0, 64);
  }
};

// The seed line keeps "Seed: N" at its start, for the scripts that read it,
// and names the scenario by its file's digest; the scenario gives the count.
TEST_F(CliScenario, TheSeedLineNamesTheScenario) {
  const Finished run = Run({"--scenario", "office.toml"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Seed: 42 (scenario " + Sha256Of("office.toml") + ")\n");
  EXPECT_TRUE(std::regex_search(run.err, std::regex("^Seed: (\\d+)")));
  EXPECT_EQ(fs::file_size(Work("Rozmowy.XR6")), 3000u * 512);
  // --quiet keeps it only when the seed came from the clock: here the file gives it.
  EXPECT_EQ(Run({"-q", "--scenario", "office.toml", "-o", "again.XR6"}).err, "");
  EXPECT_TRUE(SameContents(Work("again.XR6"), Work("Rozmowy.XR6")));
}

TEST_F(CliScenario, ABadScenarioIsOneLineAndWritesNothing) {
  std::ofstream(Work("bad.toml")) << "count = 5\n\n[time]\norder = \"sorted\"\n";
  struct Case {
    const char* comment;
    std::vector<std::string> args;
    const char* err;
  };
  const Case cases[] = {
      {"a problem in the file",
       {"--scenario", "bad.toml"},
       "kolvento-cli: bad.toml:4:9: order must be one of \"random\", \"chronological\"\n"},
      {"a problem, even when only printing",
       {"--scenario", "bad.toml", "--print-scenario"},
       "kolvento-cli: bad.toml:4:9: order must be one of \"random\", \"chronological\"\n"},
      {"no such file",
       {"--scenario", "none.toml", "--seed", "1"},
       "kolvento-cli: cannot open none.toml: No such file or directory\n"},
      {"the scenario as the output",
       {"--scenario", "office.toml", "-o", "office.toml"},
       "kolvento-cli: office.toml is the same file as the input office.toml\n"},
  };
  for (const Case& c : cases) {
    const Finished run = Run(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.comment;
    EXPECT_EQ(run.err, c.err) << c.comment;
    EXPECT_EQ(run.out, "") << c.comment;
    EXPECT_EQ(Names(dir_ / "work"), (std::vector<std::string>{"bad.toml", "office.toml"})) << c.comment;
    EXPECT_EQ(ReadAll(Work("office.toml")), kOffice) << c.comment;
  }
}

// --print-scenario prints what the run would follow, the command line's
// count and recordings in it, as a scenario that reads back the same, and
// makes no file.
TEST_F(CliScenario, ThePrintedScenarioIsTheOneInEffect) {
  const Finished run = Run({"--scenario", "office.toml", "--print-scenario", "--count", "7", "--recordings"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const scenario::ScenarioResult printed = scenario::ParseScenario(run.out, "printed");
  ASSERT_TRUE(printed.scenario) << printed.error << "\n" << run.out;
  scenario::Scenario expected = *scenario::ParseScenario(kOffice, "office.toml").scenario;
  expected.count = 7;
  expected.recordings = true;
  EXPECT_TRUE(*printed.scenario == expected) << run.out;
  EXPECT_EQ(Names(dir_ / "work"), (std::vector<std::string>{"office.toml"}));
}

// Parts of a chronological run with a population, each taking its seed from
// the scenario, joined in order are the whole file, with recordings too, and
// with more parts than blocks (10001 calls are two).
TEST_F(CliScenario, PartsJoinIntoTheWholeFile) {
  const Finished run = Shell(
      "for run in '20001 3 --no-recordings' '10001 3 --no-recordings' '10001 3 --recordings'; do "
      "  set -- $run; "
      "  $CLI -q --scenario office.toml --count $1 $3 -o whole; "
      "  rm -f joined; for k in $(seq $2); do $CLI -q --scenario office.toml --count $1 $3 --part $k/$2 -o part "
      "    && cat part >> joined || exit 1; done; "
      "  cmp whole joined || exit 1; "
      "done");
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

// A seed from the scenario is a known seed: a part takes it, and is the same
// part as with that seed on the command line; with a seed from neither, a
// part is refused, since the parts would not be of one file.
TEST_F(CliScenario, APartTakesTheScenariosSeed) {
  std::string unseeded = kOffice;
  unseeded.erase(unseeded.find("seed = 42\n"), std::string("seed = 42\n").size());
  std::ofstream(Work("unseeded.toml")) << unseeded;
  struct Case {
    const char* comment;
    std::vector<std::string> args;
  };
  const Case same[] = {
      {"the scenario's seed", {"--scenario", "office.toml", "-o", "a.XR6"}},
      {"the command line's seed, the scenario without one",
       {"--scenario", "unseeded.toml", "--seed", "42", "-o", "b.XR6"}},
      {"both, the same", {"--seed", "42", "--scenario", "office.toml", "-o", "c.XR6"}},
  };
  for (const Case& c : same) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--count", "25000", "--part", "2/3", "-q"});
    const Finished run = Run(args);
    EXPECT_EQ(run.exit_code, 0) << c.comment << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.comment;
  }
  EXPECT_EQ(fs::file_size(Work("a.XR6")), 10000u * 512);
  EXPECT_TRUE(SameContents(Work("a.XR6"), Work("b.XR6")));
  EXPECT_TRUE(SameContents(Work("a.XR6"), Work("c.XR6")));
  // The command line's seed wins over the scenario's: another seed, another part.
  ASSERT_EQ(Run({"-q", "--scenario", "office.toml", "--seed", "43", "--count", "25000", "--part", "2/3", "-o", "d.XR6"})
                .exit_code,
            0);
  EXPECT_FALSE(SameContents(Work("a.XR6"), Work("d.XR6")));

  const Finished unseeded_part = Run({"--scenario", "unseeded.toml", "--part", "2/3", "-o", "e.XR6"});
  EXPECT_EQ(unseeded_part.exit_code, 2);
  EXPECT_EQ(unseeded_part.err, "kolvento-cli: --part needs --seed: every part must draw from one seed\n");
  EXPECT_FALSE(fs::exists(Work("e.XR6")));
}

// The example scenarios, as shipped in /usr/share/kolvento/scenarios.
const fs::path kExamples = KOLVENTO_SCENARIOS_DIR;

// What the inspector may say of a file made under a scenario: valid, or
// one of the default generator's rules on the content of the calls, which a
// scenario is free to leave. Never a rule on the file's structure.
const std::set<std::string> kContentRules = {"number-shape", "timestamp-out-of-range", "timestamp-not-whole-minute",
                                             "timestamp-day-after-28", "timestamp-rounding"};

// Every example a user may copy is taken as it is: --print-scenario prints
// it as the scenario in effect, which reads back the same, and a small file
// of each kind made from it is a call file the inspector reads.
TEST_F(CliScenario, EveryExampleScenarioIsTakenAndMakesACallFile) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kExamples)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const char* shipped : {"calendar-edges.toml", "default-law.toml", "every-number.toml", "office-week.toml"}) {
    EXPECT_TRUE(std::find(names.begin(), names.end(), shipped) != names.end()) << shipped << " is not in " << kExamples;
  }
  for (const std::string& name : names) {
    const std::string path = (kExamples / name).string();
    const scenario::ScenarioResult read = scenario::ReadScenarioFile(SystemFileSystem(), path);
    ASSERT_TRUE(read.scenario) << read.error;

    const Finished printed = Run({"--scenario", path, "--print-scenario"});
    EXPECT_EQ(printed.exit_code, 0) << name << ": " << printed.err;
    EXPECT_EQ(printed.err, "") << name;
    const scenario::ScenarioResult reread = scenario::ParseScenario(printed.out, "printed");
    ASSERT_TRUE(reread.scenario) << name << ": " << reread.error << "\n" << printed.out;
    scenario::Scenario expected = *read.scenario;
    expected.count = read.scenario->count.value_or(100);
    expected.recordings = read.scenario->recordings.value_or(false);
    EXPECT_TRUE(*reread.scenario == expected) << name << ":\n" << printed.out;

    for (const std::vector<std::string>& kind : {std::vector<std::string>{"--count", "300", "-o", "example.XR6"},
                                                 {"--count", "60", "--recordings", "-o", "example.XA6"}}) {
      std::vector<std::string> args = {"-q", "--scenario", path, "--seed", "11"};
      args.insert(args.end(), kind.begin(), kind.end());
      const Finished made = Run(args);
      ASSERT_EQ(made.exit_code, 0) << name << ": " << made.err;
      const Finished verdict = Shell("$INSPECT --verdict json " + kind.back());
      std::smatch rule;
      if (std::regex_search(verdict.out, rule, std::regex("\"rule\":\"([a-z0-9-]+)\""))) {
        EXPECT_TRUE(kContentRules.contains(rule[1])) << name << ", " << kind.back() << ": " << verdict.out;
      } else {
        EXPECT_EQ(verdict.exit_code, 0) << name << ", " << kind.back() << ": " << verdict.out << verdict.err;
        EXPECT_NE(verdict.out.find("\"valid\":true"), std::string::npos) << name << ": " << verdict.out;
      }
    }
  }
}

// default-law.toml says the default generator's law wherever a key can: the
// model's own defaults for the kinds, the optional code and the start of
// the span, the default's digits 0 to 8, its three shapes by its shares
// (11, 968 and 20 in 999), a fresh number for every call, even weights to
// the minute, and no duplicates.
TEST(ExampleScenarios, TheDefaultLawIsTheDefaultGeneratorsWhereKeysCanSayIt) {
  const scenario::ScenarioResult read =
      scenario::ReadScenarioFile(SystemFileSystem(), (kExamples / "default-law.toml").string());
  ASSERT_TRUE(read.scenario) << read.error;
  const scenario::Scenario& law = *read.scenario;
  EXPECT_EQ(law.duplicates, 0);
  EXPECT_FALSE(law.count || law.seed || law.recordings);
  EXPECT_EQ(law.kinds, scenario::KindLaw{});
  EXPECT_EQ(law.codes, scenario::CodeLaw{});
  ASSERT_TRUE(law.time && law.numbers);
  const scenario::TimeLaw even;
  EXPECT_EQ(law.time->from, even.from);
  // The last minute of the last day the default draws: the 28th of December.
  EXPECT_EQ(law.time->to, (scenario::LocalTime{2010, 12, 28, scenario::LastTickOfDay(scenario::TimeStep::kMinute)}));
  EXPECT_EQ(law.time->step, scenario::TimeStep::kMinute);
  EXPECT_EQ(law.time->hours, even.hours);
  EXPECT_EQ(law.time->weekdays, even.weekdays);
  EXPECT_EQ(law.time->order, scenario::TimeOrder::kRandom);
  EXPECT_EQ(law.numbers->digits, "012345678");
  EXPECT_EQ(law.numbers->patterns,
            (std::vector<scenario::NumberPattern>{{"19###", 11}, {"#########", 968}, {"00###########", 20}}));
  EXPECT_EQ(law.numbers->population, 0);
}

}  // namespace
}  // namespace kolvento::cli
