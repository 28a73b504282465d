/*
 * Turns typed UTF-8 text into a bounded count, and a count back into grouped text. Reading removes
 * the group separator first, then decodes one code point at a time, skipping white space and
 * keeping ASCII digits; the range and the fallback to the last count are applied to that result.
 * No state is kept between calls, so both directions need the same separator for grouped text to
 * read back.
 */
#include "window_rules/typed_count.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kolvento {
namespace {

// The next code point of `text` from `at`, which it moves past; nothing for
// bytes that are not UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    length = 1;
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of the text stops here, before a byte past the end is read.
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C2 A0 starts as 0x02 and becomes 0xA0.
    code = (code << 6) | (next & 0x3F);
  }
  at += length;
  return code;
}

// Unicode's white space: the separators Zs, Zl and Zp and the controls that
// are spaces, as the Qt window's line edit counts them.
bool IsSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string WithoutSeparators(std::string_view text, std::string_view group_separator) {
  std::string rest(text);
  // An empty separator would be found at every position and erase nothing, so the loop would not
  // end.
  if (group_separator.empty()) return rest;
  for (std::size_t at = rest.find(group_separator); at != std::string::npos; at = rest.find(group_separator, at)) {
    rest.erase(at, group_separator.size());
  }
  return rest;
}

}  // namespace

TypedNumber ReadTypedNumber(std::string_view text, std::string_view group_separator, int maximum) {
  const std::string rest = WithoutSeparators(text, group_separator);
  std::string digits;
  for (std::size_t at = 0; at < rest.size();) {
    const std::optional<char32_t> c = NextCodePoint(rest, at);
    if (!c) return {TypedKind::kNotDigits, 0};
    if (IsSpace(*c)) continue;
    if (*c < U'0' || *c > U'9') return {TypedKind::kNotDigits, 0};
    // Leading zeros spell nothing.
    if (*c == U'0' && digits == "0") continue;
    // A lone zero is kept so that "0" is a number, not empty; the next digit replaces it, so "007"
    // ends as "7".
    if (digits == "0") digits.clear();
    digits += static_cast<char>(*c);
  }
  if (digits.empty()) return {TypedKind::kEmpty, 0};
  // For 10000 this is 10001: six digits or more return before std::stoi, which throws on overflow,
  // and 99999 is cut to 10001. `maximum` must be below INT_MAX.
  const int past = maximum + 1;
  if (digits.size() > std::to_string(past).size()) return {TypedKind::kNumber, past};
  return {TypedKind::kNumber, std::min(std::stoi(digits), past)};
}

int CountFromTypedText(std::string_view text, std::string_view group_separator, int minimum, int maximum,
                       int last_count) {
  const TypedNumber typed = ReadTypedNumber(text, group_separator, maximum);
  if (typed.kind != TypedKind::kNumber || typed.number < minimum) return last_count;
  return std::min(typed.number, maximum);
}

std::string GroupedCountText(int count, std::string_view group_separator) {
  std::string digits = std::to_string(count);
  if (count < 1000) return digits;
  // The first group takes what is left over: 10000 has five digits, so "10" and then "000".
  const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  std::string grouped = digits.substr(0, lead);
  for (std::size_t i = lead; i < digits.size(); i += 3) {
    grouped += group_separator;
    grouped += digits.substr(i, 3);
  }
  return grouped;
}

}  // namespace kolvento
