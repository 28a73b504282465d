// printf-style messages with numbers in a locale's conventions.
#include "l10n/message_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "l10n/messages.h"

namespace kolvento {
namespace {

// Lets a test pass its arguments directly, though FormatWithConventions takes a va_list. The list
// is ended only after the call has read its arguments.
std::string Format(const NumberConventions& conventions, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = FormatWithConventions(conventions, format, args);
  va_end(args);
  return text;
}

// The reference to compare with: the same format and arguments written by vsnprintf. The buffer
// holds 255 characters and the NUL, so a longer result would be cut and the comparison would fail.
std::string CLibrary(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
  va_end(args);
  return text;
}

// The separator is one character but two bytes in UTF-8, so the cases that group with it also show
// that lengths in bytes and in characters differ.
const NumberConventions kPolish{",", "\u00a0", "\3"};

// Under C's conventions every conversion comes out as the C library writes
// it: each type of argument is taken from the list as the C library takes it.
TEST(MessageFormatTest, UnderCsConventionsAsTheCLibrary) {
  const NumberConventions c;
  // All 64 bits are set, so an argument taken from the list as 32 bits would show.
  const std::size_t size = 18446744073709551615ULL;
  // One above the smallest long long, whose digits without the sign would not fit a long long
  // literal.
  const long long negative = -9223372036854775807LL;
  EXPECT_EQ(Format(c, "%s has %zu calls (%d%%)", "a.XR6", size, 42),
            CLibrary("%s has %zu calls (%d%%)", "a.XR6", size, 42));
  EXPECT_EQ(Format(c, "%lld|%llu|%3lld|%02lld", negative, 18446744073709551615ULL, 7LL, 5LL),
            CLibrary("%lld|%llu|%3lld|%02lld", negative, 18446744073709551615ULL, 7LL, 5LL));
  EXPECT_EQ(Format(c, "%.3f %.17g %.2g %06.3f %g %e", 776.856, 0.1, 1234.5, 3.14159, 1e-5, 6.02e23),
            CLibrary("%.3f %.17g %.2g %06.3f %g %e", 776.856, 0.1, 1234.5, 3.14159, 1e-5, 6.02e23));
  // The arguments of %hhd and %hu are too large for their types on purpose: 300 comes out as 300 -
  // 256 = 44, and 70000 as 70000 - 65536 = 4464.
  EXPECT_EQ(Format(c, "%c%c %u %x %X %o %hhd %hu %ld %jd %td", 'o', 'k', 4000000000U, 255U, 255U, 8U, 300, 70000, -5L,
                   static_cast<std::intmax_t>(-6), static_cast<std::ptrdiff_t>(-7)),
            CLibrary("%c%c %u %x %X %o %hhd %hu %ld %jd %td", 'o', 'k', 4000000000U, 255U, 255U, 8U, 300, 70000, -5L,
                     static_cast<std::intmax_t>(-6), static_cast<std::ptrdiff_t>(-7)));
  // Each * takes an int from the list before the value itself: 5 and 42 give 42 in a field of
  // five, 2 and 2.5 give 2.50. Missing one would shift all the arguments after it.
  EXPECT_EQ(Format(c, "[%-6s|%6s|%*d|%.*f|%-+5d|% d|%#x|%Lf]", "ab", "cd", 5, 42, 2, 2.5, 3, 4, 255U, 1.5L),
            CLibrary("[%-6s|%6s|%*d|%.*f|%-+5d|% d|%#x|%Lf]", "ab", "cd", 5, 42, 2, 2.5, 3, 4, 255U, 1.5L));
  EXPECT_EQ(Format(c, "no conversions at all"), "no conversions at all");
  EXPECT_EQ(Format(c, ""), "");
}

TEST(MessageFormatTest, NumbersInTheLocalesConventions) {
  struct Case {
    const char* comment;
    std::string text;
    std::string expected;
  };
  // The texts are formatted while the table is built. In the case with a width, 12345 is padded to
  // ten with five spaces and the separator comes on top, so the field ends up eleven characters
  // wide.
  const Case cases[] = {
      {"a decimal comma", Format(kPolish, "%.3f s", 776.856), "776,856 s"},
      {"in %g and %e", Format(kPolish, "p = %.3g, %.2e", 0.0123, 1500.0), "p = 0,0123, 1,50e+03"},
      {"an integer keeps its digits", Format(kPolish, "%d calls", 1234567), "1234567 calls"},
      {"grouped with the ' flag", Format(kPolish, "%'d calls", 1234567), "1\u00a0234\u00a0567 calls"},
      {"a negative one", Format(kPolish, "%'lld", -1234567LL), "-1\u00a0234\u00a0567"},
      {"too short to group", Format(kPolish, "%'zu", std::size_t{999}), "999"},
      {"unsigned", Format(kPolish, "%'u", 1000U), "1\u00a0000"},
      {"text is left alone", Format(kPolish, "%s: %.1f", "v1.5.XR6", 2.5), "v1.5.XR6: 2,5"},
      {"a width around the groups", Format(kPolish, "[%'10d]", 12345), "[     12\u00a0345]"},
      {"groups of three, then of two", Format({".", ",", "\3\2"}, "%'d", 123456789), "12,34,56,789"},
      {"no separator: no groups", Format({",", "", "\3"}, "%'d", 1234567), "1234567"},
      {"a separator of several bytes", Format({",", "\u202f", "\3"}, "%'d", 1234), "1\u202f234"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.comment;
}

TEST(GroupDigitsTest, GroupsAsTheLocaleSays) {
  // With sizes 3 and 2, 123456789 is cut from the right into 789, 56, 34 and 12. With 3 and then
  // CHAR_MAX, 1234567 gives 567 and the whole rest, 1234.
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

// A % that does not lead to a known conversion is copied to the result with whatever flags, width
// or precision follow it, and the text around it is kept.
TEST(MessageFormatTest, AFormatCutShortIsKeptAsItStands) {
  EXPECT_EQ(Format({}, "100%"), "100%");
  // The conversion before the cut is still carried out; only the lone % at the end is copied.
  EXPECT_EQ(Format({}, "%d of %", 3), "3 of %");
  EXPECT_EQ(Format({}, "%5.", 3), "%5.");
  EXPECT_EQ(Format({}, "a %y b", 3), "a %y b");
}

}  // namespace
}  // namespace kolvento
