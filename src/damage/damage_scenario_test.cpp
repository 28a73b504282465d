// The real kolvento-damage under a scenario: its corpus judged file by file
// by the real kolvento-inspect under the same scenario, in both formats.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

// Every rule of the scenario can be broken: a weekday and hours of weight
// 0, kinds of weight 0, digits that leave some out, a population and a seed.
constexpr std::string_view kScenario = R"(seed = 9
count = 3000
duplicates = 0.01
[time]
from = 2024-02-26T08:00:00
to = 2024-03-10T18:59:59
step = "second"
hours = [0,0,0,0,0,0,0,0,5,5,5,5,5,5,5,5,5,5,5,0,0,0,0,0]
weekdays = [1,1,1,1,1,1,0]
order = "chronological"
[kinds]
weights = [70, 0, 30, 0]
[numbers]
digits = "1234567"
patterns = [ { pattern = "#########", weight = 80 }, { pattern = "0048#########", weight = 20 } ]
population = 200
popularity = "zipf"
)";

class DamageScenarioTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    build_ = build;
    std::ofstream(dir_ / "s.toml") << kScenario;
  }

  int Run(const char* program, const std::string& args) const {
    const std::string command = "cd '" + dir_.path().string() + "' && LC_ALL=C LANGUAGE= '" +
                                (build_ / program).string() + "' " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Read(const fs::path& name) const {
    std::ifstream in(dir_ / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path build_;
  test::TemporaryDirectory dir_{"kolvento-damage-scenario"};
};

TEST_F(DamageScenarioTest, EveryFileOfTheCorpusGetsItsVerdictFromTheInspectorUnderTheScenario) {
  for (const char* recordings : {"", " --recordings"}) {
    SCOPED_TRACE(recordings);
    ASSERT_EQ(Run("kolvento-damage", std::string("--scenario s.toml --all corpus") + recordings), 0) << Read("err");
    const std::string warnings = Read("err");
    std::istringstream manifest(Read("corpus/corpus.jsonl"));
    std::set<std::string> damages;
    for (std::string line; std::getline(manifest, line);) {
      const nlohmann::json file = nlohmann::json::parse(line);
      const std::string name = file["name"];
      damages.insert(file["damage"].get<std::string>());
      EXPECT_EQ(file["source"]["seed"], 9) << name;
      EXPECT_EQ(file["source"]["scenario_sha256"].get<std::string>().size(), 64U) << name;
      Run("kolvento-inspect", "--scenario s.toml --verdict json corpus/" + name);
      const nlohmann::json verdict = nlohmann::json::parse(Read("out"));
      const nlohmann::json& expected = file["verdict"];
      EXPECT_EQ(verdict["valid"], expected["valid"]) << name << ": " << verdict.dump();
      if (expected["valid"] == false) {
        EXPECT_EQ(verdict["rule"], expected["rule"]) << name;
        EXPECT_EQ(verdict["entry"], expected["entry"]) << name;
        EXPECT_EQ(verdict["offset"], expected["offset"]) << name;
      }
    }
    // Each rule of the scenario but one, which no single entry can break.
    for (const char* rule :
         {"scenario-time-window", "scenario-time-step", "scenario-time-weight", "scenario-kind-weight",
          "scenario-number-pattern", "scenario-number-digit", "scenario-order", "scenario-population-member"}) {
      EXPECT_EQ(damages.count(rule), 1U) << rule;
    }
    // The rules the scenario replaces cannot be broken in its files.
    for (const char* rule : {"timestamp-out-of-range", "timestamp-day-after-28", "timestamp-not-whole-minute",
                             "number-shape", "valid-three-shapes"}) {
      EXPECT_EQ(damages.count(rule), 0U) << rule;
    }
    EXPECT_NE(warnings.find("scenario-population-size was left out"), std::string::npos) << warnings;
  }
}

TEST_F(DamageScenarioTest, AFileIsJudgedUnderTheScenarioItFollows) {
  ASSERT_EQ(Run("kolvento-cli", "-q --scenario s.toml -o f"), 0) << Read("err");
  EXPECT_EQ(Run("kolvento-damage", "--from f --scenario s.toml --rule scenario-order --entry 10 -o o"), 0)
      << Read("err");
  EXPECT_EQ(Read("out").rfind("o: broken rule scenario-order, entry 10, byte ", 0), 0U) << Read("out");
  const nlohmann::json manifest = nlohmann::json::parse(Read("o.json"));
  EXPECT_EQ(manifest["source"]["scenario_sha256"].get<std::string>().size(), 64U);
  EXPECT_EQ(manifest["source"]["seed"], 9);

  // Without the scenario the file breaks the default law, and is no source.
  EXPECT_EQ(Run("kolvento-damage", "--from f --rule kind-out-of-range -o o2"), 1);
  EXPECT_FALSE(fs::exists(dir_ / "o2"));
  // The scenario's rules need the scenario; the rules it replaces cannot be had.
  EXPECT_EQ(Run("kolvento-damage", "--from f --rule scenario-order -o o3"), 2);
  EXPECT_EQ(Read("err"), "kolvento-damage: the rule scenario-order is a scenario's: give --scenario\n");
  EXPECT_EQ(Run("kolvento-damage", "--from f --scenario s.toml --rule number-shape -o o4"), 2);
  EXPECT_FALSE(fs::exists(dir_ / "o4"));
}

}  // namespace
}  // namespace kolvento
