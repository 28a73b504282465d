// The one output policy meets the names Windows keeps for its devices: NUL
// is written in place as /dev/null is, CON is the console, and the others,
// with an extension or without, are refused in one line naming the file.
#include <gtest/gtest.h>

#include <string>

#include "platform/output_policy.h"
#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

// Opens outputs under device names through OpenOutput() and checks what comes back: an open file
// for NUL, a refusal for a binary output to CON and for the other names. A refused output has no
// file, and its status carries the message that the tests search. Where a temporary directory is
// used, it must still be empty at the end, which shows that no ordinary file was made under the
// name. Bytes() lends a view and copies nothing, so the text must outlive its use.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// u8string() gives the path in UTF-8 whatever the code page; its char8_t elements are copied one
// by one because they do not convert to std::string directly.
std::string InDirectory(const test::TemporaryDirectory& directory, const std::string& name) {
  const std::u8string path = directory.path().u8string();
  return std::string(path.begin(), path.end()) + "\\" + name;
}

TEST(WindowsOutputNamesTest, NulIsWrittenInPlaceAndNeverReplaced) {
  const test::TemporaryDirectory directory("kolvento-names");
  for (const std::string& name : {std::string("NUL"), std::string("nul"), InDirectory(directory, "Nul")}) {
    OpenedOutput opened = OpenOutput(SystemFileSystem(), name, OutputContent::kBinary);
    ASSERT_TRUE(opened.file) << name << ": " << opened.status.message();
    EXPECT_FALSE(opened.replaces) << name << " is written in place";
    // The string is a temporary that lives to the end of this statement: the span is good for
    // Write() but not for Close() below.
    EXPECT_TRUE(opened.file->Write(Bytes(std::string(512, 'r'))).ok()) << name;
    EXPECT_TRUE(opened.file->Close().ok()) << name;
  }
  // Of the three names, the last alone lies in this directory, so the check speaks for that one.
  EXPECT_TRUE(std::filesystem::is_empty(directory.path())) << "no file and no temporary made";
}

TEST(WindowsOutputNamesTest, ABinaryOutputToTheConsoleIsRefusedAsOnATerminal) {
  const OpenedOutput opened = OpenOutput(SystemFileSystem(), "CON", OutputContent::kBinary);
  EXPECT_FALSE(opened.file);
  EXPECT_TRUE(opened.refused);
  EXPECT_NE(opened.status.message().find("is a terminal"), std::string::npos) << opened.status.message();
}

TEST(WindowsOutputNamesTest, AReservedNameIsRefusedInOneLineNamingIt) {
  const test::TemporaryDirectory directory("kolvento-names");
  for (const std::string& name : {std::string("aux.XR6"), InDirectory(directory, "com1.txt"),
                                  InDirectory(directory, "LPT1"), InDirectory(directory, "nul.XA6")}) {
    // Both kinds are tried because the refusal must come from the name, whatever the content.
    for (const OutputContent content : {OutputContent::kBinary, OutputContent::kText}) {
      const OpenedOutput opened = OpenOutput(SystemFileSystem(), name, content);
      EXPECT_FALSE(opened.file) << name;
      EXPECT_TRUE(opened.refused) << name << ": a usage error";
      EXPECT_NE(opened.status.message().find(name), std::string::npos) << opened.status.message();
      EXPECT_EQ(opened.status.message().find('\n'), std::string::npos) << opened.status.message();
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(directory.path())) << "nothing made";
}

}  // namespace
}  // namespace kolvento
