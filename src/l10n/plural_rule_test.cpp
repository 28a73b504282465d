// The plural rule of a catalog's header, read as gettext reads it.
#include "l10n/plural_rule.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

// The two ranges of the rule can be traced with 22 and 12. Both end in 2, but 22%100 is 22, at
// least 20, so 22 takes form 1, while 12%100 is 12, neither below 10 nor from 20 up, so 12 falls
// through to form 2.
constexpr const char* kPolish =
    "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";

TEST(PluralRuleTest, PolishFormsForEachKindOfCount) {
  const std::optional<PluralRule> rule = PluralRule::FromHeader(kPolish);
  ASSERT_TRUE(rule.has_value());
  EXPECT_EQ(rule->forms(), 3U);
  struct Case {
    unsigned long n;
    unsigned long form;  // 0: 1 plik, 1: 2 pliki, 2: 5 plików
  };
  // Values sit on both sides of each bound: 4 and 5 for the last digit, 14 and 22 around the
  // teens, 112 and 122 for the same teens past a hundred. 4294967295 is the largest value of a
  // 32-bit unsigned long and ends in 5, hence form 2.
  const Case cases[] = {{0, 2},   {1, 0},   {2, 1},    {4, 1},    {5, 2},    {11, 2},          {12, 2},
                        {14, 2},  {21, 2},  {22, 1},   {24, 1},   {25, 2},   {101, 2},         {102, 1},
                        {112, 2}, {122, 1}, {1000, 2}, {1002, 1}, {1012, 2}, {4294967295UL, 2}};
  for (const Case& c : cases) EXPECT_EQ(rule->FormFor(c.n), c.form) << "n = " << c.n;
}

TEST(PluralRuleTest, ReadsEveryOperatorByCsPrecedence) {
  struct Case {
    const char* header;
    unsigned long n;
    unsigned long form;
  };
  // The arithmetic cases declare nine forms so that a result such as 7 or 8 comes back as it is;
  // with two forms it would be past the last and read as 0.
  const Case cases[] = {
      {"nplurals=2; plural=n != 1;", 1, 0},
      {"nplurals=2; plural=n != 1;", 7, 1},
      {"nplurals=1; plural=0;", 5, 0},
      {"nplurals=2; plural=(n > 1);", 1, 0},
      {"nplurals=2; plural=(n > 1);", 2, 1},
      {"nplurals=9; plural=1 + 2 * 3;", 0, 7},        // * before +
      {"nplurals=9; plural=(1 + 2) * 3 - 1;", 0, 8},  // parentheses; - left to right
      {"nplurals=9; plural=8 - 4 - 2;", 0, 2},
      {"nplurals=9; plural=n / 2 % 3;", 10, 2},  // / and % left to right: (10/2)%3
      {"nplurals=2; plural=!n;", 0, 1},
      {"nplurals=2; plural=!(n == 3);", 3, 0},
      {"nplurals=2; plural=n <= 2 && n >= 2;", 2, 1},
      {"nplurals=2; plural=n < 2 || n > 5;", 3, 0},
      {"nplurals=2; plural=0 || 1 && 0;", 0, 0},              // && before ||
      {"nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 2, 1},  // ?: to the right
      {"nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 9, 2},
      {"nplurals=2;plural=n%2;", 3, 1},  // no spaces
      {"  nplurals = 2 ;  plural = n%2 ; ", 4, 0},
      {"nplurals=2; plural=5;", 0, 0},  // a form past the last is the first
  };
  for (const Case& c : cases) {
    const std::optional<PluralRule> rule = PluralRule::FromHeader(c.header);
    // Stops the test at the first header that does not read, since the next line dereferences the
    // rule.
    ASSERT_TRUE(rule.has_value()) << c.header;
    EXPECT_EQ(rule->FormFor(c.n), c.form) << c.header << " for n = " << c.n;
  }
}

TEST(PluralRuleTest, RefusesAHeaderThatIsNotARule) {
  // Each header breaks one thing, such as a missing part, an operand or a closing parenthesis. The
  // division by a constant zero has to be refused here, while reading, before any count is known.
  for (const char* header : {"", "nplurals=2;", "plural=n != 1;", "nplurals=0; plural=0;", "nplurals=2; plural=n +;",
                             "nplurals=2; plural=(n;", "nplurals=2; plural=n ? 1;", "nplurals=2; plural=m;",
                             "nplurals=2; plural=n % 0;", "nplurals=2; plural=n n;"}) {
    EXPECT_FALSE(PluralRule::FromHeader(header).has_value()) << header;
  }
}

TEST(PluralRuleTest, EnglishsRuleWithoutACatalog) {
  // Zero takes the plural form here, as in "0 files": the rule singles out 1, not everything below
  // 2.
  const PluralRule rule = PluralRule::Germanic();
  EXPECT_EQ(rule.forms(), 2U);
  EXPECT_EQ(rule.FormFor(1), 0U);
  EXPECT_EQ(rule.FormFor(0), 1U);
  EXPECT_EQ(rule.FormFor(2), 1U);
}

}  // namespace
}  // namespace kolvento
