#include "platform/path_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kolvento {
namespace {

struct PathCase {
  std::string_view path;
  PathStyle style;
  std::string_view directory;  // DirectoryPart
  std::string_view name;       // LastName
  std::string_view trimmed;    // WithoutTrailingSeparators
};

const char* StyleName(PathStyle style) { return style == PathStyle::kWindows ? "Windows" : "POSIX"; }

// Both systems' rules, tried on either system: a path that means one thing on
// Linux can mean another on Windows, and the outputs' names must come out
// right on both.
constexpr PathCase kPathCases[] = {
    {"Rozmowy.XR6", PathStyle::kPosix, "", "Rozmowy.XR6", "Rozmowy.XR6"},
    {"Rozmowy.XR6", PathStyle::kWindows, "", "Rozmowy.XR6", "Rozmowy.XR6"},
    {"out/Rozmowy.XR6", PathStyle::kPosix, "out/", "Rozmowy.XR6", "out/Rozmowy.XR6"},
    {"out/Rozmowy.XR6", PathStyle::kWindows, "out/", "Rozmowy.XR6", "out/Rozmowy.XR6"},
    // A backslash is a character of a name on Linux, a separator on Windows.
    {"out\\Rozmowy.XR6", PathStyle::kPosix, "", "out\\Rozmowy.XR6", "out\\Rozmowy.XR6"},
    {"out\\Rozmowy.XR6", PathStyle::kWindows, "out\\", "Rozmowy.XR6", "out\\Rozmowy.XR6"},
    {"C:\\dane/rozmowy\\Rozmowy.XR6", PathStyle::kWindows, "C:\\dane/rozmowy\\", "Rozmowy.XR6",
     "C:\\dane/rozmowy\\Rozmowy.XR6"},
    // A drive and a name with no separator: the name in the drive's current directory.
    {"C:Rozmowy.XR6", PathStyle::kWindows, "C:", "Rozmowy.XR6", "C:Rozmowy.XR6"},
    {"C:Rozmowy.XR6", PathStyle::kPosix, "", "C:Rozmowy.XR6", "C:Rozmowy.XR6"},
    {"1:x", PathStyle::kWindows, "", "1:x", "1:x"},
    {"\\\\serwer\\udział\\Rozmowy.XR6", PathStyle::kWindows, "\\\\serwer\\udział\\", "Rozmowy.XR6",
     "\\\\serwer\\udział\\Rozmowy.XR6"},
    // Directories given with their separators: no name, and the separators go, but not a root's.
    {"corpus/", PathStyle::kPosix, "corpus/", "", "corpus"},
    {"corpus//", PathStyle::kPosix, "corpus//", "", "corpus"},
    {"corpus\\", PathStyle::kWindows, "corpus\\", "", "corpus"},
    {"corpus\\", PathStyle::kPosix, "", "corpus\\", "corpus\\"},
    {"/", PathStyle::kPosix, "/", "", "/"},
    {"//", PathStyle::kPosix, "//", "", "/"},
    {"C:\\", PathStyle::kWindows, "C:\\", "", "C:\\"},
    {"C:\\\\", PathStyle::kWindows, "C:\\\\", "", "C:\\"},
    {"C:", PathStyle::kWindows, "C:", "", "C:"},
    {"/tmp/a/", PathStyle::kWindows, "/tmp/a/", "", "/tmp/a"},
    {"", PathStyle::kPosix, "", "", ""},
    {"", PathStyle::kWindows, "", "", ""},
};

TEST(PathNamesTest, DirectoryPartLastNameAndTrailingSeparators) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(std::string(StyleName(c.style)) + " path \"" + std::string(c.path) + "\"");
    EXPECT_EQ(DirectoryPart(c.path, c.style), c.directory);
    EXPECT_EQ(LastName(c.path, c.style), c.name);
    EXPECT_EQ(std::string(DirectoryPart(c.path, c.style)) + std::string(LastName(c.path, c.style)), c.path);
    EXPECT_EQ(WithoutTrailingSeparators(c.path, c.style), c.trimmed);
  }
}

struct JoinCase {
  std::string_view directory;
  PathStyle style;
  std::string_view joined;  // with the name "x.wav"
};

constexpr JoinCase kJoinCases[] = {
    {"out", PathStyle::kPosix, "out/x.wav"},
    {"out/", PathStyle::kPosix, "out/x.wav"},
    {"out\\", PathStyle::kPosix, "out\\/x.wav"},
    {"out\\", PathStyle::kWindows, "out\\x.wav"},
    {"C:", PathStyle::kWindows, "C:x.wav"},
    {"C:", PathStyle::kPosix, "C:/x.wav"},
    {"C:\\dane", PathStyle::kWindows, "C:\\dane/x.wav"},
    {"/", PathStyle::kPosix, "/x.wav"},
    {"", PathStyle::kPosix, "x.wav"},
    {"", PathStyle::kWindows, "x.wav"},
};

TEST(PathNamesTest, ANameInADirectory) {
  for (const JoinCase& c : kJoinCases) {
    SCOPED_TRACE(std::string(StyleName(c.style)) + " directory \"" + std::string(c.directory) + "\"");
    EXPECT_EQ(PathInDirectory(c.directory, "x.wav", c.style), c.joined);
  }
}

// The system's own style is the one the programs use unless told.
TEST(PathNamesTest, TheSystemsOwnStyleByDefault) {
#ifdef _WIN32
  EXPECT_EQ(LastName("out\\x.wav"), "x.wav");
#else
  EXPECT_EQ(LastName("out\\x.wav"), "out\\x.wav");
#endif
  EXPECT_TRUE(IsPathSeparator('/'));
}

// A name in Polish letters goes through std::filesystem and comes back the
// same, in its parts too; on Windows it is the wide name Windows is given.
TEST(PathNamesTest, UnicodeNamesThroughTheStandardLibrarysPaths) {
  const std::string directory = "rozmowy-\xc4\x85\xc4\x99\xc5\x82\xc5\x84";  // rozmowy-ąęłń
  const std::string name = "\xc3\xb3\xc5\x9b\xc5\xba\xc5\xbc.XR6";           // óśźż.XR6
  const std::filesystem::path path = FilesystemPath(directory + "/" + name);
  EXPECT_EQ(Utf8Path(path), directory + "/" + name);
  EXPECT_EQ(Utf8Path(path.parent_path()), directory);
  EXPECT_EQ(Utf8Path(path.filename()), name);
#ifdef _WIN32
  EXPECT_EQ(FilesystemPath(name).wstring(), L"\u00f3\u015b\u017a\u017c.XR6");
#else
  // A POSIX name need not be UTF-8: its bytes are kept.
  EXPECT_EQ(Utf8Path(FilesystemPath("\xff\xfe.XR6")), "\xff\xfe.XR6");
#endif
}

}  // namespace
}  // namespace kolvento
