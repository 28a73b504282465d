// Where the catalogs are found beside the executable.
#include "l10n/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_support/temporary_directory.h"

namespace kolvento {
namespace {

namespace fs = std::filesystem;

TEST(GroupDigitsTest, GroupsAsTheLocaleSays) {
  const struct {
    const char* digits;
    const char* separator;
    const char* grouping;
    const char* grouped;
  } cases[] = {
      {"4779024", ",", "\3", "4,779,024"},
      {"300000000", "\u202f", "\3", "300\u202f000\u202f000"},  // Polish: a narrow no-break space
      {"1000", ".", "\3", "1.000"},
      {"999", ",", "\3", "999"},
      {"0", ",", "\3", "0"},
      {"123456789", ",", "\3\2", "12,34,56,789"},  // the last size repeated: India's lakhs and crores
      {"1234567", ".", "\3\x7f", "1234.567"},      // CHAR_MAX: no more groups
      {"4779024", "", "\3", "4779024"},            // C: no separator
      {"4779024", ",", "", "4779024"},             // and no grouping
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GroupDigits(c.digits, c.separator, c.grouping), c.grouped) << c.digits << " grouped by " << c.separator;
  }
}

TEST(CatalogDirectoryTest, FoundBesideTheExecutableInEachLayout) {
  struct Case {
    const char* comment;
    const char* program;     // relative to the temporary root
    const char* locale_dir;  // made, with pl/LC_MESSAGES in it; nullptr for none
    bool with_catalog;       // whether kolvento.mo is there
    const char* found;       // what is found, or "" for nothing
  };
  const Case cases[] = {
      {"the build tree", "build/kolvento-cli", "build/locale", true, "build/locale"},
      {"a test in build/tests", "build/tests/cli_test", "build/locale", true, "build/locale"},
      {"installed", "usr/bin/kolvento-cli", "usr/share/locale", true, "usr/share/locale"},
      {"no locale directory anywhere", "usr/bin/kolvento-cli", nullptr, false, ""},
      {"a locale directory without our catalog", "usr/bin/kolvento-cli", "usr/bin/locale", false, ""},
  };
  for (const Case& c : cases) {
    test::TemporaryDirectory root;
    fs::create_directories((root / c.program).parent_path());
    if (c.locale_dir != nullptr) {
      fs::create_directories(root / c.locale_dir / "pl/LC_MESSAGES");
      if (c.with_catalog) std::ofstream(root / c.locale_dir / "pl/LC_MESSAGES/kolvento.mo") << "catalog";
    }
    const std::string expected = *c.found == '\0' ? "" : fs::weakly_canonical(root / c.found).string();
    EXPECT_EQ(CatalogDirectory((root / c.program).string()), expected) << c.comment;
  }
}

}  // namespace
}  // namespace kolvento
