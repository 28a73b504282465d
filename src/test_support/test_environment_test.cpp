#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// What every test registered by kolvento_test() (CMakeLists.txt) runs in,
// whatever the developer's own environment: the C locale, and no LANGUAGE
// list for gettext, whose Polish would otherwise reach the messages the tests
// compare.
namespace kolvento::test {
namespace {

std::string Shown(const char* value) { return value == nullptr ? "(unset)" : "\"" + std::string(value) + "\""; }

TEST(TestEnvironmentTest, IsTheCLocaleWithoutALanguageList) {
  const char* lc_all = std::getenv("LC_ALL");
  EXPECT_TRUE(lc_all != nullptr && std::string(lc_all) == "C")
      << "LC_ALL is " << Shown(lc_all) << ", not \"C\": the caller's locale reaches the tests";
  const char* language = std::getenv("LANGUAGE");
  EXPECT_TRUE(language == nullptr || *language == '\0')
      << "LANGUAGE is " << Shown(language) << ": gettext would take the caller's languages";
}

}  // namespace
}  // namespace kolvento::test
