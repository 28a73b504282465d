// The built programs, run as a user runs them: kolvento-damage makes files,
// kolvento-inspect judges them, kolvento-cli makes the sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "callfile/violation.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Field(const std::string& json, const char* pattern) {
  std::smatch match;
  const std::regex field(pattern);
  return std::regex_search(json, match, field) ? match[1].str() : "";
}

class DamageBinaryTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KOLVENTO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is set by CTest";
    build_ = build;
  }

  // Runs `program args` in the test's directory; its output goes to out and err.
  int Run(const char* program, const std::string& args) {
    const std::string command =
        "cd '" + dir_.path().string() + "' && '" + (build_ / program).string() + "' " + args + " >out 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const { return ReadAll(dir_ / "out"); }
  std::string Err() const { return ReadAll(dir_ / "err"); }

  fs::path build_;
  test::TemporaryDirectory dir_{"kolvento-damage"};
};

// Every file of a corpus, in both formats: kolvento-inspect's verdict is the
// manifest's, valid or not, rule, entry and offset.
TEST_F(DamageBinaryTest, TheInspectorGivesEveryCorpusFileTheManifestsVerdict) {
  for (const std::string source : {"--seed 4 --count 60", "--seed 4 --count 60 --recordings"}) {
    SCOPED_TRACE(source);
    fs::remove_all(dir_ / "corpus");
    ASSERT_EQ(Run("kolvento-damage", source + " --all corpus"), 0) << Err();
    const std::vector<std::string> manifest = Lines(ReadAll(dir_ / "corpus" / "corpus.jsonl"));
    std::string names;
    for (const std::string& line : manifest) names += " 'corpus/" + Field(line, R"re("name":"([^"]+)")re") + "'";
    Run("kolvento-inspect", "--verdict json" + names);
    const std::vector<std::string> verdicts = Lines(Out());
    ASSERT_EQ(verdicts.size(), manifest.size()) << Err();
    std::size_t valid = 0;
    for (std::size_t i = 0; i < manifest.size(); ++i) {
      // {"valid":false,"rule":"x","entry":3,"offset":1162} in the manifest;
      // the same keys in the same order in the inspector's verdict.
      const std::string expected = Field(manifest[i], R"re("verdict":\{([^}]*)\})re");
      ASSERT_FALSE(expected.empty()) << manifest[i];
      EXPECT_NE(verdicts[i].find(",\"valid\":" + expected.substr(expected.find(':') + 1)), std::string::npos)
          << "manifest: " << manifest[i] << "\ninspector: " << verdicts[i];
      valid += expected == "\"valid\":true";
    }
    EXPECT_EQ(valid, 3u) << "the three valid edge files";
  }
}

// A source from a seed is the file kolvento-cli writes for that seed: the
// corpus made from either is the same, byte for byte, and so is a corpus made
// twice from one source.
TEST_F(DamageBinaryTest, TheCorpusIsTheSameFromTheCliFileFromTheSeedAndTwice) {
  ASSERT_EQ(Run("kolvento-cli", "--seed 9 --count 40 --recordings --quiet"), 0) << Err();
  ASSERT_EQ(Run("kolvento-damage", "--from Rozmowy.XA6 --all a --entry-seed 5"), 0) << Err();
  ASSERT_EQ(Run("kolvento-damage", "--from Rozmowy.XA6 --all b --entry-seed 5"), 0) << Err();
  ASSERT_EQ(Run("kolvento-damage", "--seed 9 --count 40 --recordings --all g --entry-seed 5"), 0) << Err();
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "a")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(dir_ / "b" / name)) << name;
    if (name == "corpus.jsonl") continue;
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(dir_ / "g" / name)) << name;
    ++files;
  }
  EXPECT_EQ(files, 29u);
  const std::regex source(R"re("source":\{[^}]*\})re");
  EXPECT_EQ(std::regex_replace(ReadAll(dir_ / "a" / "corpus.jsonl"), source, ""),
            std::regex_replace(ReadAll(dir_ / "g" / "corpus.jsonl"), source, ""));
}

TEST_F(DamageBinaryTest, ExitStatusesAndTheirOneLine) {
  EXPECT_EQ(Run("kolvento-damage", "--seed 1 --count 5 --rule no-such-rule"), 2);
  EXPECT_EQ(Err(), "kolvento-damage: unknown rule 'no-such-rule' (see --list-rules)\n");

  EXPECT_EQ(Run("kolvento-damage", "--seed 1 --count 5 --rule kind-out-of-range --entry 6 -o x.XR6"), 2);
  EXPECT_EQ(Err().substr(0, Err().find('\n')), "kolvento-damage: the file has no entry 6: the source has 5 entries");
  EXPECT_FALSE(fs::exists(dir_ / "x.XR6"));

  // An unsound source: the inspector's own line.
  ASSERT_EQ(Run("kolvento-damage", "--seed 1 --count 5 --rule text-not-digit --entry 2 -o bad.XR6"), 0) << Err();
  EXPECT_EQ(Run("kolvento-inspect", "bad.XR6"), 1);
  const std::string inspector_line = Err();
  EXPECT_EQ(Run("kolvento-damage", "--from bad.XR6 --all corpus"), 1);
  EXPECT_EQ(Err().substr(0, Err().find('\n') + 1), inspector_line);
  EXPECT_FALSE(fs::exists(dir_ / "corpus")) << "the source is checked before the corpus is begun";

  EXPECT_EQ(Run("kolvento-damage", "--list-rules"), 0);
  // The formats' rules, then a scenario's.
  ASSERT_EQ(Lines(Out()).size(), kRuleCount + kScenarioRuleCount);
  // Columns wide enough for every cell, none cut.
  EXPECT_EQ(Lines(Out()).front(),
            "incomplete-record           XR6,XA6  entries from 1   the file ends inside a 512-byte record");
  EXPECT_EQ(Lines(Out())[kRuleCount + 6],
            "scenario-order              XR6,XA6  entries from 2   a call earlier than the one before it, in "
            "chronological order");
}

}  // namespace
}  // namespace kolvento
