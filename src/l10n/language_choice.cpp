/*
 * Picks Polish or English messages from the settings it is handed, without reading the environment
 * itself. PolishMessages first settles the locale, which can rule Polish out, and only then looks
 * at LANGUAGE. IsPolish judges both by the same test.
 */
#include "l10n/language_choice.h"

namespace kolvento {
namespace {

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

bool IsCLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.starts_with("C.") || name.starts_with("C@");
}

}  // namespace

bool IsPolish(std::string_view name) {
  // The prefix test comes first, so name[2] is read only when a third character exists.
  if (!name.starts_with("pl")) return false;
  return name.size() == 2 || name[2] == '_' || name[2] == '-' || name[2] == '.' || name[2] == '@';
}

bool PolishMessages(const LanguageSettings& settings) {
  std::string_view locale = settings.system_language;
  for (const char* variable : {settings.lc_all, settings.lc_messages, settings.lang}) {
    if (IsSet(variable)) {
      locale = variable;
      break;
    }
  }
  if (locale.empty() || IsCLocale(locale)) return false;
  if (!IsSet(settings.language)) return IsPolish(locale);
  std::string_view list = settings.language;
  // For "de:pl_PL:en", "de" fails and is cut off with its colon, then "pl_PL" matches. An empty
  // entry matches nothing and is passed over.
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    if (IsPolish(list.substr(0, colon))) return true;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace kolvento
