// What a typed count becomes, and how the count is shown: the rules both
// windows read their count box by.
#include "window_rules/typed_count.h"

#include <gtest/gtest.h>

namespace kolvento {
namespace {

constexpr int kMinimum = 1;
constexpr int kMaximum = 10'000;
// Within the range and not the expected count of any case that reads a number, so a result of 42
// shows the fallback.
constexpr int kLast = 42;
const std::string kNbsp = "\u00A0";

// One text with the separator it is read by; the range and the last count are the constants above.
struct TypedCase {
  const char* why;
  std::string text;
  std::string separator;
  int count;  // with kLast as the last count
};

// The case's name in the test's listing, rather than its bytes.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.why; }

// Holds no state of its own: each TypedCase becomes a separate test, so one failing text does not
// hide the others.
class CountFromTypedTextTest : public testing::TestWithParam<TypedCase> {};

TEST_P(CountFromTypedTextTest, BecomesTheCount) {
  const TypedCase& c = GetParam();
  EXPECT_EQ(CountFromTypedText(c.text, c.separator, kMinimum, kMaximum, kLast), c.count)
      << c.why << ": text \"" << c.text << "\" with separator \"" << c.separator << "\"";
}

// The long texts take different ways to 10000: twenty nines are cut off by their length, while the
// zeros before 10001 are dropped first, leaving five digits that are converted and then capped.
// The broken bytes fail in different places too: C3 announces two bytes with one left, and 80
// cannot begin a sequence. The full-width digit decodes properly but lies outside '0' to '9'.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountFromTypedTextTest,
    testing::Values(TypedCase{"the minimum", "1", ",", 1}, TypedCase{"the maximum", "10000", ",", 10000},
                    TypedCase{"grouped maximum", "10,000", ",", 10000},
                    TypedCase{"one past the maximum is capped", "10001", ",", 10000},
                    TypedCase{"far past, longer than an int", "99999999999999999999", ",", 10000},
                    TypedCase{"leading zeros", "0007", ",", 7},
                    TypedCase{"many leading zeros before a large number", "000000000000000010001", ",", 10000},
                    TypedCase{"zero keeps the last count", "0", ",", kLast},
                    TypedCase{"zeros alone keep the last count", "000", ",", kLast},
                    TypedCase{"empty keeps the last count", "", ",", kLast},
                    TypedCase{"spaces alone keep the last count", "  ", ",", kLast},
                    TypedCase{"a letter keeps the last count", "12a", ",", kLast},
                    TypedCase{"a minus sign keeps the last count", "-5", ",", kLast},
                    TypedCase{"a decimal point that is not the separator", "1.5", ",", kLast},
                    TypedCase{"a typed space for the no-break separator", "2 500", kNbsp, 2500},
                    TypedCase{"the no-break separator itself", "2" + kNbsp + "500", kNbsp, 2500},
                    TypedCase{"a narrow no-break space", "2\u202F500", ",", 2500},
                    TypedCase{"a separator of two bytes in the middle of digits", "1" + kNbsp + "0" + kNbsp + "0",
                              kNbsp, 100},
                    TypedCase{"no separator at all", "1,000", "", kLast},
                    TypedCase{"a broken UTF-8 byte", "12\xC3", ",", kLast},
                    TypedCase{"a stray continuation byte", "1\x80", ",", kLast},
                    TypedCase{"a full-width digit is no digit", "\uFF11", ",", kLast}));

// Checks the reading before the range is applied: "0" is a number here although CountFromTypedText
// turns it into the last count, and 10001 is not yet capped.
TEST(ReadTypedNumberTest, TellsWhatTheTextIs) {
  const struct {
    const char* text;
    TypedKind kind;
    int number;
  } cases[] = {
      {"", TypedKind::kEmpty, 0},         {" ", TypedKind::kEmpty, 0},          {",", TypedKind::kEmpty, 0},
      {"x", TypedKind::kNotDigits, 0},    {"1x", TypedKind::kNotDigits, 0},     {"0", TypedKind::kNumber, 0},
      {"9999", TypedKind::kNumber, 9999}, {"10001", TypedKind::kNumber, 10001}, {"123456", TypedKind::kNumber, 10001},
  };
  for (const auto& c : cases) {
    const TypedNumber typed = ReadTypedNumber(c.text, ",", kMaximum);
    EXPECT_EQ(typed.kind, c.kind) << "text \"" << c.text << "\"";
    // The number is checked for the other kinds as well, where it is 0.
    EXPECT_EQ(typed.number, c.number) << "text \"" << c.text << "\"";
  }
}

// With seven digits the first group is one digit long, so 1234567 becomes "1", "234" and "567";
// six digits start with a full group of three, with no separator in front.
TEST(GroupedCountTextTest, GroupsByThousandsFromAThousandUp) {
  const struct {
    int count;
    std::string separator;
    std::string text;
  } cases[] = {
      {1, ",", "1"},
      {999, ",", "999"},
      {1000, ",", "1,000"},
      {9999, ".", "9.999"},
      {10000, ",", "10,000"},
      {1000, kNbsp, "1" + kNbsp + "000"},
      {123456, " ", "123 456"},
      {1234567, ",", "1,234,567"},
  };
  // Reading back uses a maximum of 10,000,000 because kMaximum would cap 123456 and 1234567 to
  // 10000 and break the round trip.
  for (const auto& c : cases) {
    EXPECT_EQ(GroupedCountText(c.count, c.separator), c.text) << "count " << c.count;
    // What the box shows reads back as the same count.
    EXPECT_EQ(CountFromTypedText(GroupedCountText(c.count, c.separator), c.separator, 1, 10'000'000, kLast), c.count)
        << "count " << c.count;
  }
}

}  // namespace
}  // namespace kolvento
