/*
 * Reads the plural rule out of a catalog's Plural-Forms header and works out which form a count
 * takes. FromHeader cuts out the number of forms and the expression, tries the expression once and
 * keeps its text; FormFor evaluates that text anew for each count. Evaluation is a recursive
 * descent parser with a method for each level of precedence, each calling the next tighter one.
 * They share a position and a failure flag, and once the flag is set no token is taken any more,
 * so the calls unwind and Whole gives nothing.
 */
#include "l10n/plural_rule.h"

#include <cctype>

namespace kolvento {
namespace {

// Reads and evaluates the expression in one pass, by C's precedence. Both
// arms of ?: are read (and evaluated: the expression has no side effects),
// so that a malformed arm is found whichever is taken.
class Evaluation {
 public:
  Evaluation(std::string_view text, unsigned long n) : text_(text), n_(n) {}

  // The value of the whole text, or nothing when it is not one expression.
  std::optional<unsigned long> Whole() {
    // The position is not set back, so an Evaluation serves for one call. Text left over, as the 2
    // in "1 2", makes the whole invalid.
    const unsigned long value = Conditional();
    SkipSpace();
    if (failed_ || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  unsigned long Conditional() {
    const unsigned long condition = Or();
    if (!Take("?")) return condition;
    const unsigned long if_true = Conditional();
    if (!Take(":")) return Fail();
    // The last arm is itself a conditional, so a chain such as a ? 0 : b ? 1 : 2 groups from the
    // right as in C.
    const unsigned long if_false = Conditional();
    return condition != 0 ? if_true : if_false;
  }

  // The right operand is read even when the left one has settled the result, or its text would be
  // left over. The result of an || is 0 or 1.
  unsigned long Or() {
    unsigned long value = And();
    while (Take("||")) value = (And() != 0) | (value != 0);
    return value;
  }

  unsigned long And() {
    unsigned long value = Equality();
    while (Take("&&")) value = (Equality() != 0) & (value != 0);
    return value;
  }

  unsigned long Equality() {
    unsigned long value = Relation();
    while (true) {
      if (Take("==")) {
        value = value == Relation();
      } else if (Take("!=")) {
        value = value != Relation();
      } else {
        return value;
      }
    }
  }

  unsigned long Relation() {
    unsigned long value = Sum();
    while (true) {
      // The two-character operators are tried first: "<" would also match the start of "<=" and
      // leave the "=" behind.
      if (Take("<=")) {
        value = value <= Sum();
      } else if (Take(">=")) {
        value = value >= Sum();
      } else if (Take("<")) {
        value = value < Sum();
      } else if (Take(">")) {
        value = value > Sum();
      } else {
        return value;
      }
    }
  }

  unsigned long Sum() {
    unsigned long value = Product();
    while (true) {
      if (Take("+")) {
        value += Product();
      } else if (Take("-")) {
        // Unsigned arithmetic, as in the count itself: n-1 for 0 wraps to the largest value.
        value -= Product();
      } else {
        return value;
      }
    }
  }

  unsigned long Product() {
    unsigned long value = Unary();
    while (true) {
      if (Take("*")) {
        value *= Unary();
      } else if (Take("/") || Take("%")) {
        // Take has just stepped past a one-character operator, so that character tells which of
        // the two it was.
        const bool remainder = text_[at_ - 1] == '%';
        const unsigned long divisor = Unary();
        // Since both arms of ?: are evaluated, a zero divisor fails the whole expression even in
        // the arm not chosen.
        if (divisor == 0) return Fail();
        value = remainder ? value % divisor : value / divisor;
      } else {
        return value;
      }
    }
  }

  unsigned long Unary() {
    // "!=" is not a negation.
    SkipSpace();
    // In "n != 1" the "!" is left for Equality to take together with its "=".
    if (at_ < text_.size() && text_[at_] == '!' && (at_ + 1 >= text_.size() || text_[at_ + 1] != '=')) {
      ++at_;
      return Unary() == 0;
    }
    return Primary();
  }

  unsigned long Primary() {
    SkipSpace();
    if (Take("(")) {
      const unsigned long value = Conditional();
      return Take(")") ? value : Fail();
    }
    if (Take("n")) return n_;
    if (at_ >= text_.size() || std::isdigit(static_cast<unsigned char>(text_[at_])) == 0) return Fail();
    unsigned long value = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])) != 0) {
      value = value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
    }
    return value;
  }

  bool Take(std::string_view token) {
    SkipSpace();
    // Refusing every token after a failure is what ends the loops of the callers.
    if (failed_ || !text_.substr(at_).starts_with(token)) return false;
    at_ += token.size();
    return true;
  }

  void SkipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])) != 0) ++at_;
  }

  // The 0 only gives the callers something to return; the flag decides the outcome.
  unsigned long Fail() {
    failed_ = true;
    return 0;
  }

  std::string_view text_;
  unsigned long n_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// The value after "name=" in "nplurals=3; plural=...;", up to the next ';'.
std::optional<std::string_view> Field(std::string_view header, std::string_view name) {
  for (std::size_t at = header.find(name); at != std::string_view::npos; at = header.find(name, at + 1)) {
    // "plural" is also found inside "nplurals", at 1 in "nplurals=3; plural=..."; the "n" before
    // it rules that out, and the search goes on to 12, after the space.
    const bool starts_word =
        at == 0 || header[at - 1] == ';' || std::isspace(static_cast<unsigned char>(header[at - 1]));
    std::size_t equals = at + name.size();
    while (equals < header.size() && header[equals] == ' ') ++equals;
    if (!starts_word || equals >= header.size() || header[equals] != '=') continue;
    const std::size_t end = header.find(';', equals);
    return header.substr(equals + 1, end == std::string_view::npos ? std::string_view::npos : end - equals - 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<PluralRule> PluralRule::FromHeader(std::string_view plural_forms) {
  const std::optional<std::string_view> forms_text = Field(plural_forms, "nplurals");
  const std::optional<std::string_view> expression = Field(plural_forms, "plural");
  if (!forms_text || !expression) return std::nullopt;
  const std::optional<unsigned long> forms = Evaluation(*forms_text, 0).Whole();
  if (!forms || *forms == 0) return std::nullopt;
  // A rule that does not read for one count reads for none.
  if (!Evaluation(*expression, 0).Whole()) return std::nullopt;
  // The expression is copied, so the rule does not depend on the header's text staying alive.
  return PluralRule(*forms, std::string(*expression));
}

PluralRule PluralRule::Germanic() { return {2, "n != 1"}; }

unsigned long PluralRule::FormFor(unsigned long n) const {
  const std::optional<unsigned long> form = Evaluation(expression_, n).Whole();
  // A form outside the declared number, or a failure at this particular count, such as a divisor
  // that becomes zero, falls back to form 0.
  return form && *form < forms_ ? *form : 0;
}

}  // namespace kolvento
