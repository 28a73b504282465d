/*
 * Checks the merge on scenario files held in a fake file system. A table of cases pairs a file, or
 * none, with what the command line gave and compares the count, seed and recordings that come out,
 * together with the scenario, digest and text carried along. A second test takes the two ways to
 * get no run, a file with a bad value and a file that is not there.
 */
#include "scenario/run_in_effect.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/fake_file_system.h"

namespace kolvento::scenario {
namespace {

void Plant(FakeFileSystem& files, const std::string& path, std::string_view text) {
  files.files[path] = std::vector<std::uint8_t>(text.begin(), text.end());
}

// What the command line gave wins, each part on its own; the scenario gives
// the rest; without a scenario the command line is the run.
TEST(MergeScenarioTest, TheCommandLineWinsAndTheScenarioGivesTheRest) {
  FakeFileSystem files;
  Plant(files, "full.toml", "count = 500\nseed = 42\nrecordings = true\n");
  // A valid scenario with none of the three merged values, so a field the command line leaves out
  // stays empty although a scenario is present.
  Plant(files, "bare.toml", "[kinds]\nweights = [1, 1, 1, 1]\n");
  struct Case {
    const char* comment;
    std::optional<std::string> path;
    RunAsked asked;
    RunAsked expected;
  };
  const Case cases[] = {
      {"no scenario", std::nullopt, {7, 3, false}, {7, 3, false}},
      {"no scenario, nothing given", std::nullopt, {}, {}},
      {"the scenario gives all", "full.toml", {}, {500, 42, true}},
      {"the count given", "full.toml", {7, std::nullopt, std::nullopt}, {7, 42, true}},
      {"the seed given", "full.toml", {std::nullopt, 3, std::nullopt}, {500, 3, true}},
      {"no recordings given", "full.toml", {std::nullopt, std::nullopt, false}, {500, 42, false}},
      {"a scenario that gives none", "bare.toml", {std::nullopt, 3, std::nullopt}, {std::nullopt, 3, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    const MergedRun merged = MergeScenario(files, c.path, c.asked);
    // Stops the test here when there is no run, since the lines below dereference it.
    ASSERT_TRUE(merged.run) << merged.error;
    EXPECT_EQ(merged.run->count, c.expected.count);
    EXPECT_EQ(merged.run->seed, c.expected.seed);
    EXPECT_EQ(merged.run->recordings, c.expected.recordings);
    EXPECT_EQ(merged.run->scenario.has_value(), c.path.has_value());
    // A SHA-256 digest in hex is 64 characters; without a file the string stays empty.
    EXPECT_EQ(merged.run->sha256.size(), c.path ? 64u : 0u);
    EXPECT_EQ(merged.run->text, c.path ? files.Text(*c.path) : "");
  }
}

TEST(MergeScenarioTest, AScenarioThatIsRefusedGivesNoRunAndItsOneLine) {
  FakeFileSystem files;
  Plant(files, "bad.toml", "count = 0\n");
  const MergedRun refused = MergeScenario(files, "bad.toml", {});
  EXPECT_FALSE(refused.run);
  // A search from position 0 backwards can match only at the start, so the line must begin with
  // the file and line number. A count of 0 is refused because the least allowed is 1.
  EXPECT_EQ(refused.error.rfind("bad.toml:1:", 0), 0u) << refused.error;
  const MergedRun missing = MergeScenario(files, "missing.toml", {});
  EXPECT_FALSE(missing.run);
  // There is no place in the file to name here, so the message need only hold the path.
  EXPECT_NE(missing.error.find("missing.toml"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace kolvento::scenario
