// The messages on Windows, where there is no gettext: the Polish catalog
// built into the program (embedded_catalog.h) read in place, chosen by
// gettext's rule (language_choice.h), and numbers in the user's conventions
// as Windows gives them.
#include <cstdarg>
#include <cstdlib>
#include <optional>

#include "l10n/embedded_catalog.h"
#include "l10n/language_choice.h"
#include "l10n/message_format.h"
#include "l10n/messages.h"
#include "l10n/mo_catalog.h"
#include "l10n/windows_locale.h"

namespace kolvento {
namespace {

// Null until UseUserLanguage() has chosen Polish: the messages are the
// code's own English, as under gettext before the program takes its locale.
const MoCatalog* g_catalog = nullptr;
// Taken again by UseUserLanguage(); until then, the environment's at the
// first message (as the user's numeric locale is under glibc).
std::optional<NumberConventions> g_numbers;

const MoCatalog* PolishCatalog() {
  static const std::optional<MoCatalog> catalog = MoCatalog::Read(kEmbeddedPolishCatalog);
  return catalog ? &*catalog : nullptr;
}

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The Windows name of a POSIX locale's: "pl_PL.UTF-8" -> "pl-PL".
std::string WindowsLocaleName(std::string_view posix) {
  std::string name(posix.substr(0, posix.find_first_of(".@")));
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

// The numbers' conventions by the rule of LC_NUMERIC: the first of LC_ALL,
// LC_NUMERIC and LANG that is set; C's under the C locale, or for a locale
// the system does not know; the user's own when none is set.
NumberConventions UserNumberConventions() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    if (const char* locale = Variable(variable)) {
      const std::string name = WindowsLocaleName(locale);
      if (name == "C" || name == "POSIX") return {};
      return windows::NumberConventionsOf(name).value_or(NumberConventions{});
    }
  }
  return windows::NumberConventionsOf("").value_or(NumberConventions{});
}

}  // namespace

const char* Tr(const char* msgid) {
  const char* translation = g_catalog != nullptr ? g_catalog->Find(msgid) : nullptr;
  return translation != nullptr ? translation : msgid;
}

const char* TrPlural(const char* singular, const char* plural, unsigned long count) {
  const char* translation = g_catalog != nullptr ? g_catalog->FindPlural(singular, count) : nullptr;
  if (translation != nullptr) return translation;
  // English's two forms, as gettext gives them without a catalog.
  return count == 1 ? singular : plural;
}

void UseUserLanguage() {
  const std::string system_language = windows::UserInterfaceLanguage();
  LanguageSettings settings;
  settings.language = Variable("LANGUAGE");
  settings.lc_all = Variable("LC_ALL");
  settings.lc_messages = Variable("LC_MESSAGES");
  settings.lang = Variable("LANG");
  settings.system_language = system_language;
  g_catalog = PolishMessages(settings) ? PolishCatalog() : nullptr;
  g_numbers = UserNumberConventions();
}

std::string FormatMessage(const char* format, ...) {
  if (!g_numbers) g_numbers = UserNumberConventions();
  std::va_list args;
  va_start(args, format);
  std::string text = FormatWithConventions(*g_numbers, format, args);
  va_end(args);
  return text;
}

std::string GroupedNumber(std::uint64_t value) {
  if (!g_numbers) g_numbers = UserNumberConventions();
  return GroupDigits(std::to_string(value), g_numbers->thousands_separator, g_numbers->grouping);
}

}  // namespace kolvento
