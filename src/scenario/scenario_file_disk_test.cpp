// A scenario read from a file on disk, through the real file system.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "scenario/scenario_file.h"
#include "test_support/temporary_directory.h"

namespace kolvento::scenario {
namespace {

// Every part of this text is valid, so it parses on its own. If the comparison below fails, the
// cause lies in reading the file.
constexpr std::string_view kOffice = R"(count = 500
seed = 42

[time]
from = 2024-03-01
to = 2024-03-31
step = "second"

[kinds]
weights = [50, 50, 0, 0]
)";

TEST(ScenarioFileDiskTest, ReadsAFileOnDiskAsItsText) {
  const ScenarioResult expected = ParseScenario(kOffice, "office.toml");
  ASSERT_TRUE(expected.scenario) << expected.error;
  test::TemporaryDirectory directory;
  const std::string path = (directory / "office.toml").string();
  // The unnamed stream closes at the end of this statement, so the bytes are flushed before the
  // file is read. Binary mode stops newline translation, which would change the digest.
  std::ofstream(path, std::ios::binary) << kOffice;
  const ScenarioResult from_disk = ReadScenarioFile(SystemFileSystem(), path);
  ASSERT_TRUE(from_disk.scenario) << from_disk.error;
  EXPECT_EQ(*from_disk.scenario, *expected.scenario);
  EXPECT_EQ(from_disk.sha256, expected.sha256);
}

}  // namespace
}  // namespace kolvento::scenario
