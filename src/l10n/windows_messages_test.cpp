// The messages on Windows: the built-in catalog, chosen by the environment
// as gettext would choose it, and the system's conventions for numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "l10n/embedded_catalog.h"
#include "l10n/messages.h"
#include "l10n/windows_locale.h"

namespace kolvento {
namespace {

// The built-in catalog is the one msgfmt made in this build, byte for byte.
TEST(WindowsMessagesTest, TheBuiltInCatalogIsTheBuildsOwn) {
  const char* build = std::getenv("KOLVENTO_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "KOLVENTO_BUILD_DIR is not set";
  std::ifstream file(std::string(build) + "/locale/pl/LC_MESSAGES/kolvento.mo", std::ios::binary);
  // Binary mode and the stream buffer iterators keep each byte as it is, with no line-end
  // translation or skipped whitespace. A file that did not open gives an empty string, which the
  // next check catches.
  const std::string compiled{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(compiled.empty()) << "no catalog in " << build << "/locale";
  EXPECT_EQ(std::string(kEmbeddedPolishCatalog.begin(), kEmbeddedPolishCatalog.end()), compiled);
}

// Each setting taken in turn, in one process: UseUserLanguage() reads the
// environment every time it is called.
class WindowsMessagesSettingsTest : public testing::Test {
 protected:
  // An empty value removes the variable on Windows, so "" here means unset. The variables have to
  // be in place before UseUserLanguage(), which replaces the catalog and number conventions that
  // the whole process shares. A failed assertion returns from this helper only, not from the test
  // that called it.
  static void Use(const char* lc_all, const char* language) {
    ASSERT_EQ(_putenv_s("LC_ALL", lc_all), 0);
    ASSERT_EQ(_putenv_s("LANGUAGE", language), 0);
    UseUserLanguage();
  }
  // Back to the tests' own settings.
  void TearDown() override { Use("C", ""); }
};

TEST_F(WindowsMessagesSettingsTest, PolishUnderAPolishLocaleEnglishOtherwise) {
  struct Case {
    const char* lc_all;
    const char* language;
    const char* expected;
  };
  // LANGUAGE counts only when the locale is not C: "pl" is ignored under C but wins over en_US.
  const Case cases[] = {
      {"C", "", "stopped"},   {"pl_PL.UTF-8", "", "przerwano"},   {"en_US.UTF-8", "", "stopped"},
      {"C", "pl", "stopped"}, {"en_US.UTF-8", "pl", "przerwano"},
  };
  for (const Case& c : cases) {
    Use(c.lc_all, c.language);
    EXPECT_STREQ(Tr("stopped"), c.expected) << "LC_ALL=" << c.lc_all << " LANGUAGE=" << c.language;
    // A message the catalog lacks comes back as its own msgid, under Polish as well as English.
    EXPECT_STREQ(Tr("a message of no catalog"), "a message of no catalog");
  }
}

// The forms of a message with a plural by the catalog's rule in Polish, by
// English's without the catalog.
TEST_F(WindowsMessagesSettingsTest, PluralFormsByTheLanguagesRule) {
  // These are lookup keys as well as expected results: the singular has to match the catalog's
  // msgid character for character. TrPlural() returns the format with its conversions unfilled,
  // and the count only picks the form.
  constexpr const char* kSingular = "chi-square %.4g, %d degree of freedom";
  constexpr const char* kPlural = "chi-square %.4g, %d degrees of freedom";
  struct Case {
    const char* lc_all;
    unsigned long count;
    const char* expected;
  };
  // Under C there is no catalog, so anything but 1, zero included, gets the plural. In Polish 3
  // and 22 share one form, and 5 and 12 another.
  const Case cases[] = {
      {"C", 1, kSingular},
      {"C", 0, kPlural},
      {"C", 2, kPlural},
      {"pl_PL.UTF-8", 1, "chi-kwadrat %.4g, %d stopień swobody"},
      {"pl_PL.UTF-8", 3, "chi-kwadrat %.4g, %d stopnie swobody"},
      {"pl_PL.UTF-8", 5, "chi-kwadrat %.4g, %d stopni swobody"},
      {"pl_PL.UTF-8", 22, "chi-kwadrat %.4g, %d stopnie swobody"},
      {"pl_PL.UTF-8", 12, "chi-kwadrat %.4g, %d stopni swobody"},
  };
  for (const Case& c : cases) {
    Use(c.lc_all, "");
    EXPECT_STREQ(TrPlural(kSingular, kPlural, c.count), c.expected) << "LC_ALL=" << c.lc_all << ", " << c.count;
  }
}

TEST_F(WindowsMessagesSettingsTest, NumbersInTheLocalesConventions) {
  struct Case {
    const char* lc_all;
    const char* expected;
  };
  // Only the decimal point changes between locales. The count stays 1234567 even under en_US,
  // since a plain %zu asks for no grouping; GroupedNumber() is the way to get separators.
  const Case cases[] = {
      {"C", "776.856 s, 1234567 calls"},
      {"pl_PL.UTF-8", "776,856 s, 1234567 calls"},
      {"en_US.UTF-8", "776.856 s, 1234567 calls"},
      {"de_DE", "776,856 s, 1234567 calls"},
      {"xx_NOWHERE.UTF-8", "776.856 s, 1234567 calls"},  // unknown: C's, as glibc falls back to
  };
  for (const Case& c : cases) {
    Use(c.lc_all, "");
    // The explicit std::size_t matters: arguments after the format are not converted to what %zu
    // expects, so a plain int would be read with the wrong type.
    EXPECT_EQ(FormatMessage("%.3f s, %zu calls", 776.856, std::size_t{1234567}), c.expected) << "LC_ALL=" << c.lc_all;
  }
}

TEST_F(WindowsMessagesSettingsTest, CountsGroupedAsTheLocaleGroupsThem) {
  const std::optional<NumberConventions> polish = windows::NumberConventionsOf("pl-PL");
  ASSERT_TRUE(polish.has_value());
  // Taking the separator from the system keeps the expected text right whichever space character
  // Windows uses. The reference stays valid because `polish` lives to the end of the test.
  const std::string& space = polish->thousands_separator;
  struct Case {
    const char* lc_all;
    std::string expected;
  };
  // Groups are counted from the right: 024, then 779, and the 4 left over stands alone. C has no
  // separator or grouping, so its digits run together.
  const Case cases[] = {
      {"C", "4779024"},
      {"en_US.UTF-8", "4,779,024"},
      {"pl_PL.UTF-8", "4" + space + "779" + space + "024"},
  };
  for (const Case& c : cases) {
    Use(c.lc_all, "");
    EXPECT_EQ(GroupedNumber(4779024), c.expected) << "LC_ALL=" << c.lc_all;
  }
}

// Asks the system directly, so the environment needs no setting or restoring here.
TEST(WindowsMessagesTest, ThePolishLocalesConventionsFromTheSystem) {
  const std::optional<NumberConventions> polish = windows::NumberConventionsOf("pl-PL");
  ASSERT_TRUE(polish.has_value());
  EXPECT_EQ(polish->decimal_point, ",");
  EXPECT_FALSE(polish->thousands_separator.empty());
  // One size with no CHAR_MAX after it means threes all the way up, from the system's "3;0".
  EXPECT_EQ(polish->grouping, "\3");
  const std::optional<NumberConventions> english = windows::NumberConventionsOf("en-US");
  ASSERT_TRUE(english.has_value());
  EXPECT_EQ(english->decimal_point, ".");
  EXPECT_EQ(english->thousands_separator, ",");
  // An unknown name has to give nothing rather than some default, because the caller falls back to
  // C's conventions on that result.
  EXPECT_FALSE(windows::NumberConventionsOf("xx-NOWHERE").has_value());
}

}  // namespace
}  // namespace kolvento
