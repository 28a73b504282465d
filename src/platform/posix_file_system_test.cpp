#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_system.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kolvento-fs-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "out.bin").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(PosixFileSystemTest, CreatesTruncatesWritesAndCloses) {
  { std::ofstream(path_) << "an older, longer file"; }
  CreatedFile created = PosixFileSystem().CreateExclusive(path_);
  ASSERT_TRUE(created.file) << created.status.message();
  EXPECT_EQ(Contents(), "") << "the old contents go once the file is ours";
  ASSERT_TRUE(created.file->Write(Bytes("abc")).ok());
  ASSERT_TRUE(created.file->Write(Bytes("")).ok());
  ASSERT_TRUE(created.file->Write(Bytes("def")).ok());
  ASSERT_TRUE(created.file->Close().ok());
  EXPECT_EQ(Contents(), "abcdef");
}

TEST_F(PosixFileSystemTest, SecondCreateWhileOpenFailsAndTouchesNothing) {
  CreatedFile first = PosixFileSystem().CreateExclusive(path_);
  ASSERT_TRUE(first.file);
  ASSERT_TRUE(first.file->Write(Bytes("first")).ok());
  CreatedFile second = PosixFileSystem().CreateExclusive(path_);
  EXPECT_FALSE(second.file);
  EXPECT_NE(second.status.message().find("in use"), std::string::npos) << second.status.message();
  EXPECT_EQ(Contents(), "first");
  ASSERT_TRUE(first.file->Close().ok());
  EXPECT_TRUE(PosixFileSystem().CreateExclusive(path_).file) << "closing releases the lock";
}

TEST_F(PosixFileSystemTest, DiscardRemovesTheFile) {
  CreatedFile created = PosixFileSystem().CreateExclusive(path_);
  ASSERT_TRUE(created.file);
  ASSERT_TRUE(created.file->Write(Bytes("partial")).ok());
  created.file->Discard();
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(PosixFileSystemTest, FailuresAreReportedWithTheirCause) {
  struct Case {
    const char* comment;
    std::string path;
    const char* cause;
  };
  fs::create_directory(dir_ / "a-directory");
  const Case cases[] = {
      {"a directory stands where the file should be", (dir_ / "a-directory").string(), "Is a directory"},
      {"the directory does not exist", (dir_ / "missing" / "out.bin").string(), "No such file"},
  };
  for (const auto& c : cases) {
    CreatedFile created = PosixFileSystem().CreateExclusive(c.path);
    EXPECT_FALSE(created.file) << c.comment;
    EXPECT_NE(created.status.message().find(c.cause), std::string::npos)
        << c.comment << ": " << created.status.message();
  }
}

}  // namespace
}  // namespace kolvento
