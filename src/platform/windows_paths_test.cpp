// The path forms the Win32 calls are given, checked as strings: Wine takes
// a long path without the "\\?\" prefix, so only this shows that it is
// there.
#include "platform/windows_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kolvento::windows {
namespace {

// Feeds paths to ToSystemPath() and compares the exact wide string or the refusal message, then
// checks the two UTF conversions against each other. No file is opened, so the paths need not
// exist. Wide() uses EXPECT_TRUE because a failed ASSERT returns without a value, which a function
// returning a string cannot do.
std::wstring Wide(const std::string& text) {
  std::wstring wide;
  EXPECT_TRUE(WideFromUtf8(text, wide)) << text;
  return wide;
}

TEST(WindowsPathsTest, GivesEveryPathTheLongFormAbsoluteAndWithBackslashes) {
  struct Case {
    const char* path;
    const wchar_t* system;
  };
  // The second path loses "wav\.." as a pair and the lone dot; the fifth is already in the long
  // form and must not gain a second prefix.
  const Case cases[] = {
      {"C:/calls/Rozmowy.XR6", L"\\\\?\\C:\\calls\\Rozmowy.XR6"},
      {R"(C:\calls\wav\..\.\Rozmowy.XR6)", L"\\\\?\\C:\\calls\\Rozmowy.XR6"},
      {R"(\\server\share\Rozmowy.XR6)", L"\\\\?\\UNC\\server\\share\\Rozmowy.XR6"},
      {"//server/share/a", L"\\\\?\\UNC\\server\\share\\a"},
      {R"(\\?\C:\already\long)", L"\\\\?\\C:\\already\\long"},
      {"NUL", L"\\\\.\\NUL"},
      {"C:\\out\\nul", L"\\\\.\\NUL"},
  };
  for (const Case& c : cases) {
    const SystemPath system = ToSystemPath(c.path, "cannot open %s", c.path);
    ASSERT_TRUE(system.status.ok()) << c.path << ": " << system.status.message();
    // Compared with == inside EXPECT_TRUE so that a failure prints the path as UTF-8 text.
    EXPECT_TRUE(system.path == c.system) << c.path << " became " << Utf8FromWide(system.path);
  }
  // A relative name keeps its meaning: it is in the current directory.
  const SystemPath relative = ToSystemPath("wav/00001.wav", "cannot open %s", "wav/00001.wav");
  // Built from the current directory at run time, so the test can be started from anywhere.
  const std::wstring expected = L"\\\\?\\" + (std::filesystem::current_path() / L"wav\\00001.wav").wstring();
  EXPECT_TRUE(relative.path == expected) << Utf8FromWide(relative.path) << " is not " << Utf8FromWide(expected);
  // Past MAX_PATH, the same form.
  const std::string long_path = "C:\\" + std::string(300, 'x') + "\\Rozmowy.XR6";
  // The path has 3 + 300 + 1 + 11 = 315 characters, over the 260 of MAX_PATH.
  const SystemPath long_system = ToSystemPath(long_path, "cannot open %s", long_path);
  EXPECT_TRUE(long_system.path == L"\\\\?\\" + Wide(long_path)) << Utf8FromWide(long_system.path);
}

TEST(WindowsPathsTest, RefusesWhatIsNoNameOfAFileInOneLineNamingIt) {
  struct Case {
    const char* path;
    const char* reason;
  };
  // In the first name C5 opens a two-byte character, but a full stop follows where the second byte
  // belongs.
  const Case cases[] = {
      {"bad\xC5.XR6", "not valid UTF-8"},
      {"\xED\xA0\x80.XR6", "not valid UTF-8"},  // a surrogate's half, which UTF-8 never holds
      {"aux.XR6", "Windows keeps the name AUX for a device"},
      {"C:\\out\\com1.txt", "Windows keeps the name COM1 for a device"},
      {"LPT1", "Windows keeps the name LPT1 for a device"},
  };
  for (const Case& c : cases) {
    // The name for the message differs from the path, which shows that the message quotes the
    // former.
    const SystemPath system = ToSystemPath(c.path, "cannot create %s", "the name");
    EXPECT_TRUE(system.path.empty()) << c.path;
    EXPECT_NE(system.status.message().find("cannot create the name: "), std::string::npos) << system.status.message();
    EXPECT_NE(system.status.message().find(c.reason), std::string::npos) << system.status.message();
    EXPECT_EQ(system.status.message().find('\n'), std::string::npos) << system.status.message();
  }
}

TEST(WindowsPathsTest, PolishTextRoundTripsBetweenUtf8AndUtf16) {
  // Eight letters of two bytes, a space and one character of four bytes: 21 bytes become 11 UTF-16
  // units, the last character taking a surrogate pair.
  const std::string text = "\xC4\x85\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC \xF0\x9F\x98\x80";
  const std::wstring wide = Wide(text);
  EXPECT_TRUE(wide == L"\u0105\u0119\u0142\u0144\u00F3\u015B\u017A\u017C \U0001F600");
  EXPECT_EQ(Utf8FromWide(wide), text);
}

}  // namespace
}  // namespace kolvento::windows
