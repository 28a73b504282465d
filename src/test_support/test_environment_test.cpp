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
  // C, or under Wine C.UTF-8 (the emulator's line in CMakeLists.txt): the C
  // locale, in which Wine can store any name on the Linux side.
  const char* lc_all = std::getenv("LC_ALL");
  const std::string locale = lc_all == nullptr ? "" : lc_all;
  EXPECT_TRUE(locale == "C" || locale.starts_with("C."))
      << "LC_ALL is " << Shown(lc_all) << ", not the C locale: the caller's locale reaches the tests";
  const char* language = std::getenv("LANGUAGE");
  EXPECT_TRUE(language == nullptr || *language == '\0')
      << "LANGUAGE is " << Shown(language) << ": gettext would take the caller's languages";
}

}  // namespace
}  // namespace kolvento::test
