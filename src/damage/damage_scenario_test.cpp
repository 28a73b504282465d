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

// What kolvento-cli --provenance writes stands for the scenario and the seed
// in the other two tools: the run's own seed and mode (given on the command
// line, over the scenario's), the scenario whole. The damage tool makes the
// same source again from it, and the inspector judges both by it.
TEST_F(DamageScenarioTest, AProvenanceStandsForTheScenarioAndTheSeedInEveryTool) {
  ASSERT_EQ(
      Run("kolvento-cli", "-q --scenario s.toml --seed 10 --count 2000 --recordings -o f.XA6 --provenance f.json"), 0)
      << Read("err");
  EXPECT_EQ(Run("kolvento-inspect", "-q f.XA6"), 1);
  EXPECT_NE(
      Read("err").find("; if a scenario made the file, give it with --scenario FILE or its --provenance FILE.json"),
      std::string::npos)
      << Read("err");
  ASSERT_EQ(Run("kolvento-inspect", "--provenance f.json --verdict json f.XA6"), 0) << Read("err");
  nlohmann::json verdict = nlohmann::json::parse(Read("out"));
  EXPECT_EQ(verdict["valid"], true);
  EXPECT_EQ(verdict["format"], "recordings");
  EXPECT_EQ(verdict["scenario"]["seed"], 10) << "the run's seed, not the scenario's 9";
  EXPECT_EQ(verdict["scenario"]["population_members"], "checked");
  EXPECT_EQ(verdict["scenario"]["conforms"], true);
  EXPECT_EQ(Run("kolvento-inspect", "--scenario s.toml --verdict json f.XA6"), 1)
      << "the scenario's own seed draws another population";

  ASSERT_EQ(Run("kolvento-damage", "--provenance f.json --rule scenario-order -o d.XA6"), 0) << Read("err");
  const nlohmann::json manifest = nlohmann::json::parse(Read("d.XA6.json"));
  EXPECT_EQ(manifest["source"], nlohmann::json::parse(R"({"seed":10,"scenario_sha256":")" +
                                                      verdict["scenario"]["sha256"].get<std::string>() +
                                                      R"(","count":2000,"mode":"recordings"})"));
  // The damaged copy, its changes undone, is the file the cli made.
  std::string undone = Read("d.XA6");
  for (const nlohmann::json& change : manifest["changes"]) {
    const std::string old = change["old"];
    for (std::size_t i = 0; i < old.size() / 2; ++i) {
      undone[change["offset"].get<std::size_t>() + i] = static_cast<char>(std::stoi(old.substr(2 * i, 2), nullptr, 16));
    }
  }
  EXPECT_TRUE(undone == Read("f.XA6")) << "the source made again from the provenance is the file";
  EXPECT_EQ(Run("kolvento-inspect", "--provenance f.json --verdict json d.XA6"), 1);
  verdict = nlohmann::json::parse(Read("out"));
  for (const char* key : {"rule", "entry", "offset"}) EXPECT_EQ(verdict[key], manifest["verdict"][key]) << key;

  // A scenario changed in the provenance no longer matches its digest; and
  // the provenance is not given beside what it stands for.
  std::string tampered = Read("f.json");
  const std::string zipf = R"(popularity = \"zipf\")";
  const std::size_t at = tampered.find(zipf);
  ASSERT_NE(at, std::string::npos) << tampered;
  tampered.replace(at, zipf.size(), R"(popularity = \"uniform\")");
  std::ofstream(dir_ / "t.json") << tampered;
  const struct {
    const char* program;
    const char* args;
    const char* error;
  } refusals[] = {
      {"kolvento-inspect", "--provenance t.json f.XA6", "kolvento-inspect: t.json: the scenario's text does not match"},
      {"kolvento-damage", "--provenance t.json --all c", "kolvento-damage: t.json: the scenario's text does not match"},
      {"kolvento-inspect", "--provenance f.json --scenario s.toml f.XA6", "kolvento-inspect: option --provenance"},
      {"kolvento-inspect", "--provenance f.json --seed 10 f.XA6", "kolvento-inspect: option --provenance"},
      {"kolvento-damage", "--provenance f.json --scenario s.toml --all c", "kolvento-damage: option --provenance"},
      {"kolvento-damage", "--provenance f.json --seed 10 --all c", "kolvento-damage: option --provenance"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(std::string(refusal.program) + " " + refusal.args);
    EXPECT_EQ(Run(refusal.program, refusal.args), 2);
    const std::string err = Read("err");
    EXPECT_EQ(err.rfind(refusal.error, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_FALSE(fs::exists(dir_ / "c")) << "nothing written";
  }
}

}  // namespace
}  // namespace kolvento
