// The real kolvento-inspect against a scenario, on files the real
// kolvento-cli makes from it: its verdicts, exit statuses and JSON.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

// The tests edit this text by searching in it, so its form matters: the seed must stay on the
// first line, which one test cuts off, and the kinds' weights must stay spelled exactly as another
// test looks them up.
constexpr std::string_view kOffice = R"(seed = 42
duplicates = 0.01
[time]
from = 2024-03-01
to = 2024-03-31
step = "second"
hours = [0,0,0,0,0,0,1,3,8,10,10,9,6,8,9,9,8,5,3,2,1,1,0,0]
weekdays = [10,10,10,10,10,2,1]
order = "chronological"
[kinds]
weights = [50, 50, 0, 0]
[numbers]
patterns = [ { pattern = "#########", weight = 90 }, { pattern = "0048#########", weight = 10 } ]
population = 300
popularity = "zipf"
zipf_exponent = 1.1
)";

class InspectScenarioTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    // A fatal failure here keeps the test's body from running, and keeps a null pointer from being
    // made into a path.
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    build_ = build;
    Put("office.toml", kOffice);
  }

  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the next Run. An earlier file of that name is replaced.
  void Put(const char* name, std::string_view text) { std::ofstream(dir_ / name) << text; }

  // A file that cannot be opened reads as an empty string, not as a failure.
  std::string Read(const char* name) const {
    std::ifstream in(dir_ / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Runs a program of the build in the test's directory; its words land in out and err.
  int Run(const char* program, const std::string& args) const {
    // The paths are quoted, but args goes to the shell as it is and is split at its spaces. The C
    // locale keeps the messages in the English the tests compare. Each run overwrites out and err,
    // so read them before the next one.
    const std::string command = "cd '" + dir_.path().string() + "' && LC_ALL=C LANGUAGE= '" +
                                (build_ / program).string() + "' " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, outside the 0 to 255 of real statuses, so it
    // can never match an expected one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Holds only after a run that printed JSON: parse throws on other text, which fails the test.
  nlohmann::json Verdict() const { return nlohmann::json::parse(Read("out")); }

  fs::path build_;
  // GoogleTest makes a new fixture for each test, so the files named f of different tests never
  // meet.
  test::TemporaryDirectory dir_{"kolvento-inspect-scenario"};
};

TEST_F(InspectScenarioTest, AFileOfTheScenarioIsValidAndConformsInBothFormats) {
  for (const char* recordings : {"", "--recordings"}) {
    SCOPED_TRACE(recordings);
    ASSERT_EQ(Run("kolvento-cli", std::string("-q --scenario office.toml --count 20000 -o f ") + recordings), 0)
        << Read("err");
    EXPECT_EQ(Run("kolvento-inspect", "--scenario office.toml f"), 0) << Read("err");
    // The line break and the two spaces tie the match to the start of a line, so "does not
    // conform" cannot pass for it.
    EXPECT_NE(Read("out").find("\n  conforms ("), std::string::npos) << Read("out");

    ASSERT_EQ(Run("kolvento-inspect", "--scenario office.toml --verdict json f"), 0) << Read("err");
    const nlohmann::json verdict = Verdict();
    EXPECT_EQ(verdict["valid"], true);
    const nlohmann::json& scenario = verdict["scenario"];
    EXPECT_EQ(scenario["seed"], 42);
    EXPECT_EQ(scenario["sha256"].get<std::string>().size(), 64U);
    EXPECT_EQ(scenario["conforms"], true);
    EXPECT_TRUE(scenario["failing"].is_null());
    EXPECT_EQ(scenario["population_members"], "checked");
    ASSERT_EQ(scenario["tests"].size(), 5U);
    for (const nlohmann::json& test : scenario["tests"]) {
      // A p-value equal to the threshold still passes.
      EXPECT_GE(test["p_value"].get<double>(), scenario["threshold"].get<double>()) << test.dump();
    }
  }
}

TEST_F(InspectScenarioTest, ALawOffTheScenarioIsValidButDoesNotConform) {
  std::string off(kOffice);
  // Both lists are 14 characters long. Were the weights spelled otherwise in kOffice, find would
  // give npos and replace would throw.
  off.replace(off.find("[50, 50, 0, 0]"), 14, "[56, 44, 0, 0]");
  Put("off.toml", off);
  // A share of 0.56 instead of 0.50 moves 6000 of 100000 calls, while independent draws spread by
  // only about 158, the square root of 100000 * 0.5 * 0.5. The kinds therefore fail by a wide
  // margin.
  ASSERT_EQ(Run("kolvento-cli", "-q --scenario off.toml --count 100000 -o f"), 0) << Read("err");
  // The status is 1 although the file is valid: not conforming is enough for it.
  EXPECT_EQ(Run("kolvento-inspect", "--scenario office.toml --verdict json f"), 1);
  const nlohmann::json verdict = Verdict();
  EXPECT_EQ(verdict["valid"], true);
  EXPECT_EQ(verdict["scenario"]["conforms"], false);
  EXPECT_EQ(verdict["scenario"]["failing"], "kinds");
  EXPECT_NE(Read("err").find("f: error: the calls do not conform to the scenario: kinds, p "), std::string::npos)
      << Read("err");
}

TEST_F(InspectScenarioTest, TheSeedDecidesThePopulationAndWithoutItPopularityIsNotTested) {
  ASSERT_EQ(Run("kolvento-cli", "-q --scenario office.toml --count 2000 -o f"), 0) << Read("err");
  // The command line's 43 goes before the scenario's 42. It draws another population, to which the
  // numbers in f do not belong.
  EXPECT_EQ(Run("kolvento-inspect", "--scenario office.toml --seed 43 --verdict json f"), 1);
  EXPECT_EQ(Verdict()["rule"], "scenario-population-member");
  EXPECT_EQ(Verdict()["scenario"]["seed"], 43);

  std::string unseeded(kOffice);
  // "seed = 42" is 9 characters, so its line break is at 9 and the first 10 characters go.
  unseeded.erase(0, unseeded.find('\n') + 1);
  Put("unseeded.toml", unseeded);
  EXPECT_EQ(Run("kolvento-inspect", "--scenario unseeded.toml --verdict json f"), 0) << Read("err");
  // Taken by value, since a reference into the temporary that Verdict returns would dangle.
  const nlohmann::json scenario = Verdict()["scenario"];
  EXPECT_TRUE(scenario["seed"].is_null());
  // Popularity is the fifth test, and keeps its place in the list when it is not run.
  EXPECT_EQ(scenario["tests"][4]["name"], "popularity");
  EXPECT_EQ(scenario["tests"][4]["not_tested"], "seed-unknown");
  EXPECT_EQ(scenario["population_members"], "seed-unknown");
  EXPECT_EQ(Run("kolvento-inspect", "--scenario unseeded.toml f"), 0);
  EXPECT_NE(Read("out").find("popularity: not tested: seed unknown"), std::string::npos) << Read("out");
  EXPECT_NE(Read("out").find("population membership: not tested: seed unknown"), std::string::npos) << Read("out");
}

TEST_F(InspectScenarioTest, WithoutTheScenarioItsFileBreaksTheDefaultRules) {
  ASSERT_EQ(Run("kolvento-cli", "-q --scenario office.toml --count 100 -o f"), 0) << Read("err");
  EXPECT_EQ(Run("kolvento-inspect", "--verdict json f"), 1);
  // rfind from position 0 asks whether the rule starts so; which timestamp rule breaks first is
  // left open.
  EXPECT_EQ(Verdict()["rule"].get<std::string>().rfind("timestamp-", 0), 0U) << Read("out");
  EXPECT_FALSE(Verdict().contains("scenario"));
}

// The summary counts the numbers by the shapes the scenario's patterns make,
// and by no other: a shape no pattern makes is not listed with its 0, and
// numbers of other shapes are counted apart, not as one of the default's.
TEST_F(InspectScenarioTest, TheSummaryListsTheShapesOfTheScenarioAndCountsOtherShapesApart) {
  const struct {
    const char* numbers;
    const char* line;  // each count as N
  } cases[] = {
      {R"(digits = "2345"
patterns = [ { pattern = "#####" }, { pattern = "#########" } ])",
       "  numbers: 9 digits: N, other: N"},
      {R"(patterns = [ { pattern = "19###" }, { pattern = "#########" } ])",
       "  numbers: 9 digits: N, 5 digits (19...): N"},
      {R"(patterns = [ { pattern = "0048#########" }, { pattern = "1####" } ])",
       "  numbers: 13 digits (00...): N, 5 digits (19...): N, other: N"},
  };
  // A number counts only before a comma or the end of the line, so the 9 of "9 digits" stays: "9
  // digits: 480, other: 520" becomes "9 digits: N, other: N".
  const std::regex count(": ([0-9]+)(?=,|$)");
  for (const auto& c : cases) {
    Put("shapes.toml", std::string("[numbers]\n") + c.numbers + "\n");
    ASSERT_EQ(Run("kolvento-cli", "-q --scenario shapes.toml --seed 3 --count 1000 -o f"), 0) << Read("err");
    ASSERT_EQ(Run("kolvento-inspect", "--scenario shapes.toml f"), 0) << Read("err");
    const std::string out = Read("out");
    const std::size_t at = out.find("  numbers: ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(std::regex_replace(line, count, ": N"), c.line) << c.numbers;
    unsigned total = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), count), end; it != end; ++it) {
      const unsigned n = std::stoul((*it)[1]);
      EXPECT_GT(n, 0U) << "a shape the scenario makes, never called in 1000 calls: " << line;
      total += n;
    }
    // Every call falls under exactly one shape or under other, so a shape lost or counted twice
    // shows in the sum.
    EXPECT_EQ(total, 1000U) << line;
  }
}

TEST_F(InspectScenarioTest, ABadScenarioOrASeedWithoutOneIsBadUsage) {
  ASSERT_EQ(Run("kolvento-cli", "-q --seed 1 --count 10 -o f"), 0);
  Put("bad.toml", "[time]\nstep = \"hour\"\n");
  EXPECT_EQ(Run("kolvento-inspect", "--scenario bad.toml f"), 2);
  EXPECT_EQ(Read("out"), "");
  EXPECT_EQ(Read("err").rfind("kolvento-inspect: bad.toml:2:8: ", 0), 0U) << Read("err");
  EXPECT_EQ(Run("kolvento-inspect", "--scenario missing.toml f"), 2);
  EXPECT_EQ(Run("kolvento-inspect", "--seed 4 f"), 2);
  EXPECT_EQ(Read("err"), "kolvento-inspect: option --seed needs --scenario\n");
}

}  // namespace
}  // namespace kolvento
