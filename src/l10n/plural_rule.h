#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolvento {

// Which plural form of a message a count takes, by the rule a catalog gives
// in its "Plural-Forms" header: a C expression in n ("n==1 ? 0 : n%10>=2 &&
// n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2" for Polish), as gettext reads
// it: numbers, n, ! * / % + - < > <= >= == != && || ?: and parentheses.
class PluralRule {
 public:
  // The rule of "nplurals=N; plural=EXPRESSION;", or nothing when the header
  // does not read as one.
  static std::optional<PluralRule> FromHeader(std::string_view plural_forms);
  // English's rule, for a catalog that gives none: one form for 1, another
  // for every other count.
  static PluralRule Germanic();

  // The form for `n`, from 0 to forms() - 1. A form past the last (a wrong
  // catalog) is 0, as gettext takes it.
  unsigned long FormFor(unsigned long n) const;
  unsigned long forms() const { return forms_; }

 private:
  PluralRule(unsigned long forms, std::string expression) : forms_(forms), expression_(std::move(expression)) {}

  unsigned long forms_;
  std::string expression_;
};

}  // namespace kolvento
