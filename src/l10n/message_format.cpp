#include "l10n/message_format.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "l10n/messages.h"

namespace kolvento {
namespace {

// One conversion of the format, parsed: "%'-8.3lld".
struct Conversion {
  std::string flags;  // without the ' flag, which the C library is not given
  bool grouped = false;
  std::string width;      // digits, or "*"
  std::string precision;  // ".digits", ".*", or empty
  std::string length;     // hh, h, l, ll, j, z, t, L, or empty
  char type = '\0';
};

// Parses the conversion after a '%' at `at`; moves `at` past it. False when
// the format ends inside it or its type is not one of C's.
bool ParseConversion(std::string_view format, std::size_t& at, Conversion& conversion) {
  auto take_while = [&](auto&& wanted) {
    const std::size_t start = at;
    while (at < format.size() && wanted(format[at])) ++at;
    return std::string(format.substr(start, at - start));
  };
  for (const char flag : take_while([](char c) { return std::strchr("-+ #0'", c) != nullptr; })) {
    if (flag == '\'') {
      conversion.grouped = true;
    } else {
      conversion.flags += flag;
    }
  }
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (at < format.size() && format[at] == '*') {
    conversion.width = "*";
    ++at;
  } else {
    conversion.width = take_while(digit);
  }
  if (at < format.size() && format[at] == '.') {
    ++at;
    if (at < format.size() && format[at] == '*') {
      conversion.precision = ".*";
      ++at;
    } else {
      conversion.precision = "." + take_while(digit);
    }
  }
  conversion.length = take_while([](char c) { return std::strchr("hljztL", c) != nullptr; });
  if (at >= format.size() || std::strchr("diouxXfFeEgGaAcsp%", format[at]) == nullptr) return false;
  conversion.type = format[at++];
  return true;
}

// The conversion formatted by the C library, its * taken from `args`.
template <typename Value>
std::string Formatted(const Conversion& conversion, std::va_list& args) {
  std::string conversion_text = "%" + conversion.flags;
  conversion_text += conversion.width == "*" ? std::to_string(va_arg(args, int)) : conversion.width;
  conversion_text += conversion.precision == ".*" ? "." + std::to_string(va_arg(args, int)) : conversion.precision;
  conversion_text += conversion.length;
  conversion_text += conversion.type;
  // Integer types narrower than int arrive as int.
  using Passed = std::conditional_t<std::is_integral_v<Value> && sizeof(Value) < sizeof(int), int, Value>;
  const Passed value = va_arg(args, Passed);
  // The conversion text is built here from a checked conversion and handed its own
  // argument's type, which the compiler cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int size = std::snprintf(nullptr, 0, conversion_text.c_str(), value);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::snprintf(text.data(), text.size() + 1, conversion_text.c_str(), value);
#pragma GCC diagnostic pop
  return text;
}

template <typename Signed, typename Unsigned>
std::string FormattedInteger(const Conversion& conversion, std::va_list& args) {
  const bool is_signed = conversion.type == 'd' || conversion.type == 'i';
  return is_signed ? Formatted<Signed>(conversion, args) : Formatted<Unsigned>(conversion, args);
}

std::string FormattedByLength(const Conversion& conversion, std::va_list& args) {
  const std::string& length = conversion.length;
  if (length == "hh") return FormattedInteger<signed char, unsigned char>(conversion, args);
  if (length == "h") return FormattedInteger<short, unsigned short>(conversion, args);
  if (length == "l") return FormattedInteger<long, unsigned long>(conversion, args);
  if (length == "ll") return FormattedInteger<long long, unsigned long long>(conversion, args);
  if (length == "j") return FormattedInteger<std::intmax_t, std::uintmax_t>(conversion, args);
  if (length == "z") return FormattedInteger<std::make_signed_t<std::size_t>, std::size_t>(conversion, args);
  if (length == "t") return FormattedInteger<std::ptrdiff_t, std::make_unsigned_t<std::ptrdiff_t>>(conversion, args);
  return FormattedInteger<int, unsigned int>(conversion, args);
}

// The digits of a formatted integer with the locale's groups: the longest
// run of digits in it, so that a sign, padding and a width stay as they were.
std::string Grouped(const std::string& text, const NumberConventions& conventions) {
  const std::size_t first = text.find_first_of("0123456789");
  if (first == std::string::npos) return text;
  std::size_t last = first;
  while (last < text.size() && text[last] >= '0' && text[last] <= '9') ++last;
  return text.substr(0, first) +
         GroupDigits(std::string_view(text).substr(first, last - first), conventions.thousands_separator,
                     conventions.grouping) +
         text.substr(last);
}

std::string Converted(const Conversion& conversion, const NumberConventions& conventions, std::va_list& args) {
  switch (conversion.type) {
    case 'd':
    case 'i':
    case 'u': {
      const std::string text = FormattedByLength(conversion, args);
      return conversion.grouped ? Grouped(text, conventions) : text;
    }
    case 'o':
    case 'x':
    case 'X':
      return FormattedByLength(conversion, args);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
      std::string text =
          conversion.length == "L" ? Formatted<long double>(conversion, args) : Formatted<double>(conversion, args);
      if (const std::size_t point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, conventions.decimal_point);
      }
      return text;
    }
    case 'c':
      return Formatted<int>(conversion, args);
    case 's':
      return Formatted<const char*>(conversion, args);
    case 'p':
      return Formatted<void*>(conversion, args);
    default:
      return "%";
  }
}

}  // namespace

std::string GroupDigits(std::string_view digits, std::string_view separator, std::string_view grouping) {
  if (separator.empty() || grouping.empty()) return std::string(digits);
  std::vector<std::string_view> groups;  // from the right
  std::size_t end = digits.size();
  std::size_t size = 0;
  std::size_t next = 0;
  while (end > 0) {
    if (next < grouping.size()) {
      const char given = grouping[next++];
      size = given == CHAR_MAX || given <= 0 ? end : static_cast<std::size_t>(given);
    }
    const std::size_t taken = std::min(size, end);
    groups.push_back(digits.substr(end - taken, taken));
    end -= taken;
  }
  std::reverse(groups.begin(), groups.end());
  std::string grouped;
  for (const std::string_view group : groups) {
    if (!grouped.empty()) grouped += separator;
    grouped += group;
  }
  return grouped;
}

std::string FormatWithConventions(const NumberConventions& conventions, const char* format, std::va_list args) {
  std::va_list own;
  va_copy(own, args);
  const std::string_view text = format;
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t percent = text.find('%', at);
    result += text.substr(at, percent == std::string_view::npos ? std::string_view::npos : percent - at);
    if (percent == std::string_view::npos) break;
    at = percent + 1;
    Conversion conversion;
    if (!ParseConversion(text, at, conversion)) {
      // Not a conversion: the rest as it stands, as far as it can be told.
      result += text.substr(percent);
      break;
    }
    result += Converted(conversion, conventions, own);
  }
  va_end(own);
  return result;
}

}  // namespace kolvento
