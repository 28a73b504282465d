#pragma once

#include <cstdarg>
#include <string>

namespace kolvento {

// How a locale writes numbers: the decimal separator, and the separator of
// groups of digits with the sizes of the groups from the right as
// localeconv() gives them (GroupDigits: "\3" for 1 234 567, "\3\2" for
// 12 34 567, empty for no groups). Separators in UTF-8.
struct NumberConventions {
  std::string decimal_point = ".";
  std::string thousands_separator;
  std::string grouping;
};

// printf-style formatting with numbers in `conventions`, for where the C
// library cannot take the user's (Debian's mingw-w64 links msvcrt.dll, whose
// locales neither print a decimal comma nor group): each conversion is
// formatted by the C library under its C conventions, then a floating
// number's decimal point is given the locale's separator and an integer
// with the ' flag its groups. Text from %s and %c is left as it is. Takes
// the conversions of C99 (flags, width, precision, * for either, the length
// modifiers hh h l ll j z t L), %n excepted.
std::string FormatWithConventions(const NumberConventions& conventions, const char* format, std::va_list args);

}  // namespace kolvento
