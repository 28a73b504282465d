#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "l10n/plural_rule.h"

namespace kolvento {

// A compiled message catalog in GNU gettext's .mo format, as msgfmt writes it
// from a po/*.po file, read in place: where there is no gettext (Windows),
// the messages come from the same catalogs as where there is. The bytes must
// outlive the catalog; the texts it gives point into them.
//
// The format: a header of 32-bit words in the writer's byte order (the
// magic number 0x950412de tells which), the number of messages, and the
// offsets of two tables of (length, offset) pairs, one of the original
// texts and one of their translations; each text ends with a NUL. A message
// with a plural holds its forms one after another, NUL between them; the
// entry of the empty text holds the catalog's headers, "Plural-Forms" among
// them.
class MoCatalog {
 public:
  // The catalog in `bytes`, or nothing when they are not a whole catalog:
  // every table and text must lie inside them.
  static std::optional<MoCatalog> Read(std::span<const std::uint8_t> bytes);

  // The translation of `msgid` (the first form of one with a plural),
  // NUL-terminated; null when the catalog does not have it (or has it empty,
  // which msgfmt writes for an untranslated message). The empty text is the
  // headers' entry, never a message.
  const char* Find(std::string_view msgid) const;
  // The form of the translation of `msgid` (the singular of a message with a
  // plural) for the count `n`, by the catalog's plural rule; null when the
  // catalog does not have it.
  const char* FindPlural(std::string_view msgid, unsigned long n) const;

  std::size_t size() const { return translations_.size(); }
  const PluralRule& plural_rule() const { return plural_rule_; }

 private:
  MoCatalog() : plural_rule_(PluralRule::Germanic()) {}

  // Keyed by the original's first (or only) form; each translation holds
  // all its forms, NUL between them.
  std::unordered_map<std::string_view, std::string_view> translations_;
  PluralRule plural_rule_;
};

}  // namespace kolvento
