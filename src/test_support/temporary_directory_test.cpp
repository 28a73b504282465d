/*
 * Checks that directories with one prefix are distinct and start empty, and that they vanish with
 * their contents, both at the end of a scope and when a fatal assertion cuts a function short.
 */
#include "test_support/temporary_directory.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>

namespace kolvento::test {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryDirectoryTest, IsFreshAndGoesWithEverythingInIt) {
  fs::path first_path;
  {
    TemporaryDirectory first("kolvento-tmp");
    TemporaryDirectory second("kolvento-tmp");
    first_path = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(fs::is_directory(first.path()));
    EXPECT_TRUE(fs::is_empty(first.path()));
    EXPECT_EQ(first_path.filename().string().rfind("kolvento-tmp-", 0), 0u) << first_path;
    fs::create_directories(first / "a" / "b");
    std::ofstream(first / "a" / "b" / "file") << "contents";
  }
  EXPECT_FALSE(fs::exists(first_path));
}

// At namespace scope because the statement given to EXPECT_FATAL_FAILURE cannot use the test's
// local variables.
fs::path left_behind;

void FailWhileHoldingADirectory() {
  TemporaryDirectory dir("kolvento-tmp");
  left_behind = dir.path();
  std::ofstream(dir / "file") << "contents";
  // A failed ASSERT returns from the function, which runs the destructor of `dir`.
  ASSERT_TRUE(false) << "failing on purpose";
}

TEST(TemporaryDirectoryTest, FailedAssertionStillRemovesIt) {
  EXPECT_FATAL_FAILURE(FailWhileHoldingADirectory(), "failing on purpose");
  // An empty path does not exist either, so without this the next check would pass even if the
  // helper had never run.
  ASSERT_FALSE(left_behind.empty());
  EXPECT_FALSE(fs::exists(left_behind));
}

}  // namespace
}  // namespace kolvento::test
