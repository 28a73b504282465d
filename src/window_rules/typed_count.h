#pragma once

#include <string>
#include <string_view>

// The count of a run as the user types it into the window's count box, in
// UTF-8: digits, the user's digit-group separator and spaces (separators such
// as U+00A0 cannot be typed, so people type an ordinary space instead).
namespace kolvento {

enum class TypedKind {
  kNotDigits,  // a character that is none of those: the box refuses it
  kEmpty,      // no digit at all
  kNumber,     // a whole number
};

struct TypedNumber {
  TypedKind kind = TypedKind::kEmpty;
  // For kNumber: the number, or maximum + 1 for any number past the maximum,
  // however long.
  int number = 0;
};

// What `text` spells, with `group_separator` (may be empty) and spaces left
// out and leading zeros ignored.
TypedNumber ReadTypedNumber(std::string_view text, std::string_view group_separator, int maximum);

// The count `text` becomes when it is read: a whole number from `minimum` to
// `maximum` is the count, a larger one is `maximum`, and anything else (empty,
// 0, a letter) leaves `last_count`.
int CountFromTypedText(std::string_view text, std::string_view group_separator, int minimum, int maximum,
                       int last_count);

// The count as the box shows it: decimal, grouped by thousands with
// `group_separator` from 1000 up ("1 000", "10 000"), also where the locale
// would leave four digits ungrouped.
std::string GroupedCountText(int count, std::string_view group_separator);

}  // namespace kolvento
